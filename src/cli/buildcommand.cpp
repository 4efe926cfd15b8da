// SPDX-License-Identifier: MIT
#include "cli/buildcommand.h"

#include "cli/buildoutputs.h"
#include "cli/picturesession.h"
#include "cli/projectinput.h"
#include "flash/buildreport.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "pictures/picturebuffers.h"

namespace tessarom::cli {

namespace {

// A PATH ending in ".bin" or ".hex" stays; anything else gets "." + type (case-sensitive).
QString OutputPath(const QString& output, const QString& type)
{
    return ApplyExtensionRule(output, type == QLatin1String("hex") ? kFileTypeHex : kFileTypeBin);
}

} // namespace

void BuildCommand::declare(QCommandLineParser& parser) const
{
    ProjectInput::declare(parser);
    parser.addOption({QStringLiteral("output"), QStringLiteral("The image file to write."),
                      QStringLiteral("PATH")});
    parser.addOption(
        {QStringLiteral("type"),
         QStringLiteral("bin or hex: the ending added when PATH has neither (default bin)."),
         QStringLiteral("TYPE"), QStringLiteral("bin")});
    parser.addOption({QStringLiteral("strict"),
                      QStringLiteral("Exit with status 3 when an icon was not stored.")});
    BuildOutputs::declare(parser);
}

int BuildCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    QString output;
    if (!RequireOption(parser, QStringLiteral("output"), io, output))
        return kUsage;
    const QString type = parser.value(QStringLiteral("type"));
    if (type != QLatin1String("bin") && type != QLatin1String("hex")) {
        io.diagnostic(
            QStringLiteral("tessarom-cli build: --type must be bin or hex, not '%1'").arg(type));
        return kUsage;
    }
    const QString path = OutputPath(output, type);
    BuildOutputs outputs;
    if (const int status = outputs.read(parser, io, path, parser.value(QStringLiteral("project")));
        status != kSuccess)
        return status;
    ProjectInput input;
    if (const int status = input.read(parser, io, QStringLiteral("build")); status != kSuccess)
        return status;

    // A fresh start: picture table all zero, as when the program has just started.
    PictureSession session(io);
    const FlashBuildResult result =
        RunFlashBuild(session.ctx, session.descriptor, input.image(), input.rootDir());

    QString error;
    if (!WriteFlashOutput(*session.flash, result.finalAddr, path, &error)) {
        io.diagnostic(error);
        return kFailure;
    }
    const BuildReport report = MakeBuildReport(input.image(), *session.flash, result, path);
    if (OutputShowsReport(OutputKindForPath(path))) {
        if (outputs.usesStdout())
            io.diagnostic(result.report);
        else
            io.print(result.report + QLatin1Char('\n'));
    }
    for (const IconNotStored& icon : result.notStored)
        io.diagnostic(
            QStringLiteral("icon %1: %2: %3").arg(icon.number).arg(icon.path, icon.reason));
    if (!outputs.write(report, io))
        return kFailure;
    // Both limits are checked so that both messages are given; a missing picture counts first.
    const bool overFill = outputs.overFill(report, io);
    if (parser.isSet(QStringLiteral("strict")) && !result.notStored.empty())
        return kIncomplete;
    return overFill ? kOverFill : kSuccess;
}

} // namespace tessarom::cli
