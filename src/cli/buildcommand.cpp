// SPDX-License-Identifier: MIT
#include "cli/buildcommand.h"

#include "app/outputguard.h"
#include "app/samefile.h"
#include "cli/buildoutputs.h"
#include "cli/picturesession.h"
#include "cli/projectinput.h"
#include "flash/buildreport.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/streamedbin.h"
#include "pictures/picturebuffers.h"

namespace tessarom::cli {

namespace {

// A PATH ending in ".bin" or ".hex" stays; anything else gets "." + type (case-sensitive).
QString OutputPath(const QString& output, const QString& type)
{
    return ApplyExtensionRule(output, type == QLatin1String("hex") ? kFileTypeHex : kFileTypeBin);
}

// --jobs N, else TESSAROM_JOBS, else 0 (the number of cores); a count that is given must be valid.
bool ReadJobs(const QCommandLineParser& parser, const CliIo& io, int& jobs)
{
    const bool option = parser.isSet(QStringLiteral("jobs"));
    if (!option && !qEnvironmentVariableIsSet("TESSAROM_JOBS"))
        return true;
    const QString text =
        option ? parser.value(QStringLiteral("jobs")) : qEnvironmentVariable("TESSAROM_JOBS");
    int value = 0;
    if (!ParseBuildJobs(text, &value)) {
        io.error(
            QStringLiteral("%1 must be a whole number of at least "
                           "1, not '%2'")
                .arg(option ? QStringLiteral("--jobs") : QStringLiteral("TESSAROM_JOBS"), text));
        return false;
    }
    jobs = BuildJobs(value);
    return true;
}

} // namespace

void BuildCommand::declare(QCommandLineParser& parser) const
{
    ProjectInput::declare(parser);
    parser.addOption(OutputOption(QStringLiteral("The image file to write; - for standard output."),
                                  QStringLiteral("PATH")));
    parser.addOption(
        {QStringLiteral("type"),
         QStringLiteral("bin or hex: the ending added when PATH has neither (default bin)."),
         QStringLiteral("TYPE"), QStringLiteral("bin")});
    parser.addOption({QStringLiteral("jobs"),
                      QStringLiteral("Decode pictures on N threads (default: TESSAROM_JOBS, else "
                                     "the number of cores; at most 16). The image is the same "
                                     "for every N."),
                      QStringLiteral("N")});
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
        io.error(QStringLiteral("--type must be bin or hex, not '%1'").arg(type));
        return kUsage;
    }
    int jobs = 0;
    if (!ReadJobs(parser, io, jobs))
        return kUsage;
    // "dir/", "." or "dir/.." would become the hidden file "dir/.bin" or "..bin".
    if (output != QLatin1String("-") && NamesAFolder(output)) {
        io.error(QStringLiteral("--output %1 names a folder, not a file").arg(output));
        return kUsage;
    }
    // Standard output, a FIFO or a device takes the image under its own name, as --type says.
    const bool stream = IsStreamOutput(output);
    const QString path = stream ? output : OutputPath(output, type);
    const FlashOutputKind kind =
        stream ? (type == QLatin1String("hex") ? FlashOutputKind::Hex : FlashOutputKind::Bin)
               : OutputKindForPath(path);
    BuildOutputs outputs;
    if (const int status = outputs.read(parser, io); status != kSuccess)
        return status;
    const bool imageToStdout = IsSameFile(path, QStringLiteral("-"));
    if (imageToStdout && outputs.usesStdout()) {
        io.error(QStringLiteral("only one of --output, --report, --header and --map can be '-'"));
        return kUsage;
    }
    ProjectInput input;
    if (const int status = input.read(parser, io); status != kSuccess)
        return status;
    OutputGuard guard;
    guard.addOutput(QStringLiteral("--output"), path);
    outputs.addOutputs(guard);
    guard.addInput(QStringLiteral("the project"), input.projectFile());
    AddSettingsInput(guard);
    if (const int status = CheckOutputs(guard, io); status != kSuccess)
        return status;

    // A fresh start: picture table all zero, as when the program has just started.
    PictureSession session(io);
    // A ".bin" file is written to its temporary while the pass runs; anything else once it
    // has ended. Nothing is committed before the pictures are checked.
    StreamedBinOutput streamed(path);
    if (kind == FlashOutputKind::Bin)
        streamed.start(*session.flash);
    const FlashBuildResult result =
        RunFlashBuild(session.ctx, session.descriptor, input.image(), input.rootDir(), {}, jobs,
                      [&](std::uint32_t dataEnd) { streamed.reached(dataEnd); });
    // The pictures are checked by the files the readers opened: looking each one up again
    // beforehand took a tenth of a build of a thousand small icons.
    for (const BuildInput& picture : result.inputs)
        guard.addInput(QStringLiteral("icon %1's picture").arg(picture.number), picture.path,
                       picture.file);
    if (const int status = CheckOutputs(guard, io); status != kSuccess)
        return status;
    // A picture the system could not read (memory, file descriptors, a failing disk) would
    // leave the image without it though nothing is wrong with the picture: nothing is written.
    bool resourceFailure = false;
    for (const IconNotStored& icon : result.notStored) {
        if (!icon.resourceFailure)
            continue;
        io.error(QStringLiteral("icon %1: %2: %3").arg(icon.number).arg(icon.path, icon.reason));
        resourceFailure = true;
    }
    if (resourceFailure)
        return kFailure;

    QString error;
    if (!(streamed.started()
              ? streamed.finish(*session.flash, result.finalAddr, &error)
              : WriteFlashOutput(*session.flash, result.finalAddr, path, kind, &error))) {
        io.error(error);
        return kFailure;
    }
    const BuildReport report = MakeBuildReport(input.image(), *session.flash, result, path);
    if (OutputShowsReport(kind)) {
        // With a result on standard output the report line goes to stderr.
        if (imageToStdout || outputs.usesStdout())
            io.diagnostic(result.report);
        else
            io.print(result.report + QLatin1Char('\n'));
    }
    for (const IconNotStored& icon : result.notStored)
        io.error(QStringLiteral("icon %1: %2: %3").arg(icon.number).arg(icon.path, icon.reason));
    if (!outputs.write(report, io))
        return kFailure;
    // Both limits are checked so that both messages are given; a missing picture counts first.
    const bool overFill = outputs.overFill(report, io);
    if (parser.isSet(QStringLiteral("strict")) && !result.notStored.empty())
        return kIncomplete;
    return overFill ? kOverFill : kSuccess;
}

} // namespace tessarom::cli
