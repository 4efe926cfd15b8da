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
#include "flash/flashmap.h"
#include "flash/imageforms.h"
#include "flash/selection.h"
#include "flash/streamedbin.h"
#include "pictures/picturebuffers.h"

#include <QDir>
#include <algorithm>
#include <unistd.h>

namespace tessarom::cli {

namespace {

const QString kToolName = QStringLiteral("tessarom-cli");

FlashOutputKind kindForType(const QString& type)
{
    if (type == QLatin1String("hex"))
        return FlashOutputKind::Hex;
    if (type == QLatin1String("srec"))
        return FlashOutputKind::Srec;
    if (type == QLatin1String("c"))
        return FlashOutputKind::CSource;
    return FlashOutputKind::Bin;
}

// A PATH with an ending the build knows stays; anything else gets "." + type
// (case-sensitive).
QString outputPath(const QString& output, const QString& type)
{
    if (buildOutputKindForPath(output) != FlashOutputKind::Empty)
        return output;
    return output + QLatin1Char('.') + type;
}

// --base: a decimal or 0x-hex address below 4 GiB.
bool readBase(const QCommandLineParser& parser, const CliIo& io, std::uint64_t& base)
{
    if (!parser.isSet(QStringLiteral("base")))
        return true;
    const QString text = parser.value(QStringLiteral("base"));
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"));
    const qulonglong value = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    // toULongLong takes a sign and spaces; an address is digits only.
    const QString digits = hex ? text.mid(2) : text;
    const bool plain =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar c) {
            return c.isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(c));
        });
    if (!ok || !plain || value > 0xFFFFFFFFull) {
        io.error(QStringLiteral("--base must be an address from 0 to "
                                "0xFFFFFFFF, decimal or 0x-hex, not '%1'")
                     .arg(text));
        return false;
    }
    base = value;
    return true;
}

// The image of size bytes must fit where --base and --srec-address-bits put it; kUsage
// after a diagnostic when it does not.
int checkPlacement(const FlashOutputForm& form, std::size_t size, const CliIo& io)
{
    if (form.kind != FlashOutputKind::Hex && form.kind != FlashOutputKind::Srec)
        return kSuccess;
    if (!fitsAddressSpace(form.base, size)) {
        io.error(QStringLiteral("--base 0x%1: an image of %2 bytes "
                                "from there would pass 4 GiB")
                     .arg(form.base, 0, 16)
                     .arg(groupedNumber(size)));
        return kUsage;
    }
    if (form.kind == FlashOutputKind::Srec &&
        srecAddressBits(form.base, size, form.srecAddressBits) == 0) {
        io.error(QStringLiteral("--srec-address-bits %1: an image of %2 "
                                "bytes from 0x%3 needs longer addresses")
                     .arg(form.srecAddressBits)
                     .arg(groupedNumber(size))
                     .arg(form.base, 0, 16));
        return kUsage;
    }
    return kSuccess;
}

// --type, --base, --pad, --srec-address-bits and --symbol; false after a diagnostic.
bool readForm(const QCommandLineParser& parser, const CliIo& io, FlashOutputForm& form)
{
    const auto usage = [&io](const QString& text) {
        io.error(QStringLiteral("%1").arg(text));
        return false;
    };
    if (!readBase(parser, io, form.base))
        return false;
    form.pad = parser.isSet(QStringLiteral("pad"));
    if (parser.isSet(QStringLiteral("srec-address-bits"))) {
        const QString bits = parser.value(QStringLiteral("srec-address-bits"));
        if (bits != QLatin1String("16") && bits != QLatin1String("24") &&
            bits != QLatin1String("32"))
            return usage(
                QStringLiteral("--srec-address-bits must be 16, 24 or 32, not '%1'").arg(bits));
        form.srecAddressBits = bits.toInt();
    }
    if (parser.isSet(QStringLiteral("symbol"))) {
        form.symbol = parser.value(QStringLiteral("symbol"));
        if (!isCSymbol(form.symbol))
            return usage(QStringLiteral("--symbol must be a C identifier that is no keyword and "
                                        "not reserved, not '%1'")
                             .arg(form.symbol));
    }
    form.tool = QStringLiteral("%1 %2").arg(kToolName, QStringLiteral(TESSAROM_VERSION));
    return true;
}

} // namespace

void BuildCommand::declare(QCommandLineParser& parser) const
{
    ProjectInput::declare(parser);
    parser.addOption(outputOption(QStringLiteral("The image file to write; - for standard output."),
                                  QStringLiteral("PATH")));
    parser.addOption(
        {QStringLiteral("type"),
         QStringLiteral("bin, hex, srec or c: the form written, and the ending added when PATH "
                        "has none of .bin, .hex, .srec, .s19, .s28, .s37, .mot and .c (default "
                        "bin). An ending PATH has wins."),
         QStringLiteral("TYPE"), QStringLiteral("bin")});
    parser.addOption({QStringLiteral("base"),
                      QStringLiteral("HEX and S-records place the image from ADDRESS (decimal "
                                     "or 0x-hex; default 0)."),
                      QStringLiteral("ADDRESS")});
    parser.addOption({QStringLiteral("pad"),
                      QStringLiteral("Write the whole 8 MiB flash, 0xFF after the used part.")});
    parser.addOption({QStringLiteral("srec-address-bits"),
                      QStringLiteral("S-record addresses of 16, 24 or 32 bits (default: 24 "
                                     "while every address fits, else 32)."),
                      QStringLiteral("BITS")});
    parser.addOption({QStringLiteral("symbol"),
                      QStringLiteral("The name of the C array (default tessarom_image)."),
                      QStringLiteral("NAME")});
    parser.addOption({{QStringLiteral("j"), QStringLiteral("jobs")},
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
    if (!requireOption(parser, QStringLiteral("output"), io, output))
        return kUsage;
    const QString type = parser.value(QStringLiteral("type"));
    if (!QStringList{QStringLiteral("bin"), QStringLiteral("hex"), QStringLiteral("srec"),
                     QStringLiteral("c")}
             .contains(type)) {
        io.error(QStringLiteral("--type must be bin, hex, srec or c, not '%1'").arg(type));
        return kUsage;
    }
    FlashOutputForm form;
    if (!readForm(parser, io, form))
        return kUsage;
    int jobs = 0;
    if (!readJobsOption(parser, io, jobs))
        return kUsage;
    // "dir/", "." or "dir/.." would become the hidden file "dir/.bin" or "..bin".
    if (output != QLatin1String("-") && namesAFolder(output)) {
        io.error(QStringLiteral("--output %1 names a folder, not a file").arg(output));
        return kUsage;
    }
    // Standard output, a FIFO or a device takes the image under its own name, as --type says.
    const bool stream = isStreamOutput(output);
    const QString path = stream ? output : outputPath(output, type);
    const FlashOutputKind kind = stream ? kindForType(type) : buildOutputKindForPath(path);
    form.kind = kind;
    if (!stream && parser.isSet(QStringLiteral("type")) && kind != kindForType(type))
        io.error(QStringLiteral("warning: %1: the ending wins over --type %2; writing %3")
                     .arg(QDir::toNativeSeparators(path), type, flashOutputKindName(kind)));
    // Options of other forms are accepted, so that one command line serves them all, but a
    // form that ignores them says so.
    const auto ignored = [&](const char* option, bool used) {
        if (parser.isSet(QLatin1String(option)) && !used)
            io.error(QStringLiteral("warning: %1: --%2 has no effect on %3 output")
                         .arg(QDir::toNativeSeparators(path), QLatin1String(option),
                              flashOutputKindName(kind)));
    };
    ignored("base", kind == FlashOutputKind::Hex || kind == FlashOutputKind::Srec);
    ignored("srec-address-bits", kind == FlashOutputKind::Srec);
    ignored("symbol", kind == FlashOutputKind::CSource);
    // The smallest image must fit where it is placed; the built one is checked again.
    if (const int status = checkPlacement(form, binFormSize(0, form.pad), io); status != kSuccess)
        return status;
    BuildOutputs outputs;
    if (const int status = outputs.read(parser, io); status != kSuccess)
        return status;
    const bool imageToStdout = isSameFile(path, QStringLiteral("-"));
    // Raw bytes would garble the terminal, as gzip knows.
    if (path == QLatin1String("-") && kind == FlashOutputKind::Bin && ::isatty(fileno(io.out))) {
        io.error(QStringLiteral("standard output is a terminal; not writing a binary image to "
                                "it (redirect it, or use --type hex, srec or c)"));
        return kUsage;
    }
    if (outputs.writesDepfile() && path == QLatin1String("-")) {
        io.error(QStringLiteral("--depfile needs --output to name a file, not '-'"));
        return kUsage;
    }
    if (imageToStdout && outputs.usesStdout()) {
        io.error(QStringLiteral("only one of --output, --report, --header and --map can be '-'"));
        return kUsage;
    }
    ProjectInput input;
    if (const int status = input.read(parser, io); status != kSuccess)
        return status;
    if (outputs.writesDepfile()) {
        QStringList pictures;
        const int icons = recordListCount(input.image());
        for (int n = 1; n <= icons; ++n)
            pictures << iconPictureFullPath(input.image(), input.rootDir(), n);
        if (const int status = outputs.checkDepfileNames(path, input.projectFile(), pictures, io);
            status != kSuccess)
            return status;
    }
    OutputGuard guard;
    guard.addOutput(QStringLiteral("--output"), path);
    outputs.addOutputs(guard);
    addProjectFile(guard, input.projectFile());
    addSettingsInput(guard);
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;

    // A fresh start: picture table all zero, as when the program has just started.
    PictureSession session(io);
    // A ".bin" file is written to its temporary while the pass runs; anything else once it
    // has ended. Nothing is committed before the pictures are checked.
    StreamedBinOutput streamed(path);
    if (kind == FlashOutputKind::Bin && !form.pad)
        streamed.start(*session.flash);
    const FlashBuildResult result =
        runFlashBuild(session.ctx, session.descriptor, input.image(), input.rootDir(), {}, jobs,
                      [&](std::uint32_t dataEnd) { streamed.reached(dataEnd); });
    // The pictures are checked by the files the readers opened: looking each one up again
    // beforehand took a tenth of a build of a thousand small icons.
    for (const BuildInput& picture : result.inputs)
        guard.addInput(QStringLiteral("icon %1's picture").arg(picture.number), picture.path,
                       picture.file);
    if (const int status = checkOutputs(guard, io); status != kSuccess)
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

    if (const int status = checkPlacement(form, binFormSize(result.finalAddr, form.pad), io);
        status != kSuccess)
        return status;

    QString error;
    form.reportLine = result.report;
    if (!(streamed.started()
              ? streamed.finish(*session.flash, result.finalAddr, &error)
              : writeFlashOutput(*session.flash, result.finalAddr, path, form, &error))) {
        io.error(error);
        return kFailure;
    }
    BuildReport report = makeBuildReport(input.image(), *session.flash, result, path);
    report.format = kind;
    report.toolName = kToolName;
    report.toolVersion = QStringLiteral(TESSAROM_VERSION);
    if (kind == FlashOutputKind::CSource)
        report.arraySymbol = form.symbol;
    if (outputs.needsChecksums()) {
        // The header is in the image now, so the sums are those of the .bin form's bytes.
        const ImageChecksums sums = checksumBinForm(*session.flash, result.finalAddr, form.pad);
        report.imageCrc32 = sums.crc32;
        report.imageSha256 = sums.sha256;
        report.imageSize = sums.size;
    }
    if (outputShowsReport(kind)) {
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
    if (!outputs.writeDepfile(path, input.projectFile(), result.inputs, io))
        return kFailure;
    // Both limits are checked so that both messages are given; a missing picture counts first.
    const bool overFill = outputs.overFill(report, io);
    if (parser.isSet(QStringLiteral("strict")) && !result.notStored.empty())
        return kIncomplete;
    return overFill ? kOverFill : kSuccess;
}

} // namespace tessarom::cli
