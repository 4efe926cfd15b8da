// SPDX-License-Identifier: MIT
#include "cli/exportcommand.h"

#include "app/outputfile.h"
#include "cli/projectinput.h"
#include "project/projectjson.h"

#include <memory>

namespace tessarom::cli {

void ExportCommand::declare(QCommandLineParser& parser) const
{
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file to read."),
                      QStringLiteral("FILE")});
    parser.addOption(
        OutputOption(QStringLiteral("The JSON file to write (default, or -: standard output)."),
                     QStringLiteral("JSON")));
}

int ExportCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    ProjectDocument document;
    if (const int status = ReadProjectOption(parser, io, QStringLiteral("export"), document);
        status != kSuccess)
        return status;
    const ParameterImage& image = document.image();
    const QString& project = document.path();
    const QString output = parser.value(QStringLiteral("output"));
    if (const int status = RefuseOutputOverInput(QStringLiteral("export"), output, {project}, io);
        status != kSuccess)
        return status;
    if (image.IconCount() > layout::kMaxIcon || image.MessageCount() > layout::kMaxMessage)
        io.diagnostic(QStringLiteral(
            "note: a count is beyond its table; only the table's records are written"));
    const QByteArray json = ExportProjectJson(image);
    if (output.isEmpty()) {
        io.print(QString::fromUtf8(json));
        return kSuccess;
    }
    QString error;
    if (!WriteOutputFile(output, json, &error)) {
        io.diagnostic(QStringLiteral("tessarom-cli export: %1").arg(error));
        return kFailure;
    }
    return kSuccess;
}

} // namespace tessarom::cli
