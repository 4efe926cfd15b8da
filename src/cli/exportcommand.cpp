// SPDX-License-Identifier: MIT
#include "cli/exportcommand.h"

#include "app/outputfile.h"
#include "app/outputguard.h"
#include "cli/projectinput.h"
#include "project/projectjson.h"

#include <QFileInfo>
#include <memory>

namespace tessarom::cli {

// Reads one project and writes it as JSON, to a file or to standard output. run loads the document
// first, because the inputs the destination is checked against are partly named inside the
// project. Only after that check is the JSON built and sent out, so a refused destination is never
// opened here.
void ExportCommand::declare(QCommandLineParser& parser) const
{
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file to read."),
                      QStringLiteral("FILE")});
    parser.addOption(
        outputOption(QStringLiteral("The JSON file to write (default, or -: standard output)."),
                     QStringLiteral("JSON")));
}

int ExportCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    ProjectDocument document;
    if (const int status = readProjectOption(parser, io, document); status != kSuccess)
        return status;
    const ParameterImage& image = document.image();
    const QString& project = document.path();
    const QString output = parser.value(QStringLiteral("output"));
    // The result goes to standard output without --output: that too must not be an input.
    OutputGuard guard;
    guard.addOutput(QStringLiteral("--output"), output.isEmpty() ? QStringLiteral("-") : output);
    addProjectInputs(guard, image, QFileInfo(project).absolutePath(), project);
    addSettingsInput(guard);
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;
    // Only a note: the export goes on and can still end in success.
    if (image.IconCount() > layout::kMaxIcon || image.MessageCount() > layout::kMaxMessage)
        io.error(QStringLiteral(
            "note: a count is beyond its table; only the table's records are written"));
    const QByteArray json = exportProjectJson(image);
    // Only an empty value prints through io. An explicit "-" goes to writeOutputFile like a path,
    // though the guard sees "-" in both cases.
    if (output.isEmpty()) {
        io.print(QString::fromUtf8(json));
        return kSuccess;
    }
    QString error;
    if (!writeOutputFile(output, json, &error)) {
        io.error(error);
        return kFailure;
    }
    return kSuccess;
}

} // namespace tessarom::cli
