// SPDX-License-Identifier: MIT
#include "cli/importcommand.h"

#include "project/parameterfile.h"
#include "project/projectjson.h"
#include "project/projectlock.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace tessarom::cli {

void ImportCommand::declare(QCommandLineParser& parser) const
{
    parser.addPositionalArgument(QStringLiteral("JSON"),
                                 QStringLiteral("The project JSON to read."));
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file to write."),
                      QStringLiteral("FILE")});
}

int ImportCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        io.diagnostic(QStringLiteral("tessarom-cli import: expected one JSON file; see --help"));
        return kUsage;
    }
    QString path;
    if (!RequireOption(parser, QStringLiteral("project"), io, path))
        return kUsage;
    const QString& jsonPath = positional.at(0);
    QFile in(jsonPath);
    if (!in.open(QIODevice::ReadOnly)) {
        io.diagnostic(QStringLiteral("tessarom-cli import: %1: %2")
                          .arg(QDir::toNativeSeparators(jsonPath), in.errorString()));
        return kFailure;
    }
    const QByteArray json = in.readAll();
    auto image = std::make_unique<ParameterImage>();
    QString error;
    if (!ImportProjectJson(json, *image, &error)) {
        io.diagnostic(QStringLiteral("tessarom-cli import: %1: %2")
                          .arg(QDir::toNativeSeparators(jsonPath), error));
        return kFailure;
    }
    // A window holding the project would overwrite the import at its next save.
    const ProjectLock lock(path);
    if (lock.state() == ProjectLock::State::HeldElsewhere) {
        io.diagnostic(QStringLiteral("tessarom-cli import: %1: the project is open in %2; close "
                                     "it there first")
                          .arg(QDir::toNativeSeparators(path), lock.holder()));
        return kFailure;
    }
    if (!WriteParameterImage(path, *image, &error)) {
        io.diagnostic(QStringLiteral("tessarom-cli import: %1").arg(error));
        return kFailure;
    }
    return kSuccess;
}

} // namespace tessarom::cli
