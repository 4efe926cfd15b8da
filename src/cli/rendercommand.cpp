// SPDX-License-Identifier: MIT
#include "cli/rendercommand.h"

#include "app/outputguard.h"
#include "cli/gallery.h"
#include "cli/picturesession.h"
#include "cli/projectinput.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/selection.h"
#include "lcd/lcdsurface.h"
#include "lcd/screentable.h"
#include "pictures/picturebuffers.h"
#include "pictures/pngwriter.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace tessarom::cli {

namespace {

// Takes the whole text as a decimal int, so "12x" fails. On failure toInt leaves 0 in value, which
// is also a valid screen type, so callers must test the returned bool and not the number.
bool parseNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// The number of --icon or --message, or a diagnostic: not a number, or one too large for
// any record ("out of range"). Whether the record exists is checked against the project.
bool parseRecordNumber(const QString& option, const QString& text, const CliIo& io, int& value)
{
    // toInt fails both for text that is no number and for one that does not fit an int. The
    // pattern below tells the two apart: "99999999999" matches and is reported as out of range,
    // "12x" does not and is reported as not a number.
    if (parseNumber(text, value))
        return true;
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    io.error(QStringLiteral("--%1 %2: %3")
                 .arg(option, text,
                      digits.match(text).hasMatch() ? QStringLiteral("out of range")
                                                    : QStringLiteral("not a number")));
    return false;
}

// Icons 1..min(IconCount, 1023), messages 1..min(MessageCount, 511): nothing else can be shown.
bool checkRecord(const QString& option, int number, int count, int tableEnd, const CliIo& io)
{
    // The smaller of the project's own count and the table's end is the last valid number. With
    // 700 messages and a table end of 511, message 600 is refused although the project counts it.
    const int last = std::min(count, tableEnd);
    if (number >= 1 && number <= last)
        return true;
    const QString what =
        option == QLatin1String("icon") ? QStringLiteral("icons") : QStringLiteral("messages");
    // A project with no such records gets its own wording, since a range of 1..0 would tell the
    // user nothing.
    io.error(QStringLiteral("--%1 %2 is out of range: %3")
                 .arg(option)
                 .arg(number)
                 .arg(last == 0 ? QStringLiteral("the project has no %1").arg(what)
                                : QStringLiteral("the project has %1 1..%2").arg(what).arg(last)));
    return false;
}

// render --all --output-dir DIR: the gallery. The screen type defaults to the window's own
// fallback, 11.
int runGallery(const QCommandLineParser& parser, const CliIo& io)
{
    // Options of the single-screen mode are refused here instead of being silently ignored. The
    // first one found in this order is the one reported.
    for (const char* single : {"icon", "message", "output"})
        if (parser.isSet(QString::fromLatin1(single))) {
            io.error(
                QStringLiteral("--all takes --output-dir, not --%1").arg(QLatin1String(single)));
            return kUsage;
        }
    GalleryOptions options;
    if (!requireOption(parser, QStringLiteral("output-dir"), io, options.folder))
        return kUsage;
    if (options.folder == QLatin1String("-"))
        return io.usage(QStringLiteral("--output-dir -: a gallery is a folder of files, not a "
                                       "stream"));
    options.lcdType = kFallbackLcdType;
    if (parser.isSet(QStringLiteral("lcd-type"))) {
        const QString typeText = parser.value(QStringLiteral("lcd-type"));
        // screenForType is asked only after the text parsed, so the 0 left by a failed parse is
        // never mistaken for screen type 0.
        if (!parseNumber(typeText, options.lcdType) || !screenForType(options.lcdType)) {
            io.error(QStringLiteral("--lcd-type must be 0..19, not '%1'").arg(typeText));
            return kUsage;
        }
    }
    // The default thread count is put in place first, so options.jobs already holds a value when
    // readJobsOption looks at the parser.
    options.jobs = buildJobs(0);
    if (!readJobsOption(parser, io, options.jobs))
        return kUsage;
    options.deviceColours = parser.isSet(QStringLiteral("device-colours"));
    // The project is opened last, so a mistake in the options above is reported without reading
    // it. The object owns the document behind image(), so it has to live until writeGallery
    // returns.
    ProjectInput input;
    if (const int status = input.read(parser, io); status != kSuccess)
        return status;
    return writeGallery(input, options, io);
}

// The ending is compared without regard to case: "OUT.PNG" passes, "out.png.bak" does not. A
// stream output has no ending to check and is accepted as it is.
bool isPngOutput(const QString& output)
{
    return output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) || isStreamOutput(output);
}

} // namespace

// Options of both modes are registered side by side, so the parser itself accepts any mix of them.
// Which ones may go together is decided in run and runGallery, and a new option that belongs to
// one mode needs a check in the other.
void RenderCommand::declare(QCommandLineParser& parser) const
{
    ProjectInput::declare(parser);
    parser.addOption(
        {QStringLiteral("lcd-type"), QStringLiteral("Screen type 0..19."), QStringLiteral("T")});
    parser.addOption(
        {QStringLiteral("icon"), QStringLiteral("Show icon N (icon mode)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("message"),
                      QStringLiteral("Compose message N (message mode)."), QStringLiteral("N")});
    parser.addOption(outputOption(
        QStringLiteral("The PNG file to write (ending in .png); - for standard output."),
        QStringLiteral("PNG")));
    parser.addOption({QStringLiteral("device-colours"),
                      QStringLiteral("Show every pixel as the RGB565 panel shows it.")});
    parser.addOption({QStringLiteral("all"),
                      QStringLiteral("Render every message and every icon with a picture into "
                                     "--output-dir, with an index.html to browse them.")});
    parser.addOption({QStringLiteral("output-dir"),
                      QStringLiteral("The folder of --all (made when missing)."),
                      QStringLiteral("DIR")});
    parser.addOption({{QStringLiteral("j"), QStringLiteral("jobs")},
                      QStringLiteral("--all: render on N threads (default: TESSAROM_JOBS, else "
                                     "the number of cores; at most 16)."),
                      QStringLiteral("N")});
}

// Goes from cheap to costly: option checks, then the project, then the record number, then the
// guard over the output, and only then decoding and writing. Each step returns its own status, so
// nothing is written unless all the earlier ones passed.
int RenderCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    if (parser.isSet(QStringLiteral("all")))
        return runGallery(parser, io);
    // The counterpart of the check in runGallery: options that only the gallery uses are refused
    // without --all.
    for (const char* galleryOnly : {"output-dir", "jobs"})
        if (parser.isSet(QString::fromLatin1(galleryOnly))) {
            io.error(QStringLiteral("--%1 needs --all").arg(QLatin1String(galleryOnly)));
            return kUsage;
        }
    QString typeText;
    QString output;
    if (!requireOption(parser, QStringLiteral("lcd-type"), io, typeText) ||
        !requireOption(parser, QStringLiteral("output"), io, output))
        return kUsage;
    int lcdType = -1;
    // Text that is no number and a number without a screen both end as nullptr, so one message
    // covers the two cases.
    const ScreenResolution* screen =
        parseNumber(typeText, lcdType) ? screenForType(lcdType) : nullptr;
    if (!screen) {
        io.error(QStringLiteral("--lcd-type must be 0..19, not '%1'").arg(typeText));
        return kUsage;
    }
    if (!isPngOutput(output)) {
        io.error(QStringLiteral("--output %1: must end in .png or be -").arg(output));
        return kUsage;
    }
    const bool icon = parser.isSet(QStringLiteral("icon"));
    const bool message = parser.isSet(QStringLiteral("message"));
    // Equal flags mean that both options were given or neither was; both cases are refused.
    if (icon == message) {
        io.error(QStringLiteral("give exactly one of --icon N and --message N"));
        return kUsage;
    }
    const QString option = icon ? QStringLiteral("icon") : QStringLiteral("message");
    int number = 0;
    if (!parseRecordNumber(option, parser.value(option), io, number))
        return kUsage;
    ProjectInput input;
    if (const int status = input.read(parser, io); status != kSuccess)
        return status;
    // The two tables end at different numbers, so the limit has to match the kind of record: icon
    // 600 can exist, message 600 cannot.
    const bool exists =
        icon ? checkRecord(option, number, input.image().IconCount(), layout::kMaxIcon, io)
             : checkRecord(option, number, input.image().MessageCount(), layout::kMaxMessage, io);
    if (!exists)
        return kUsage;
    // The output and all the files the command reads must be registered before checkOutputs, and
    // that call must come before the PNG is opened for writing.
    OutputGuard guard;
    guard.addOutput(QStringLiteral("--output"), output);
    input.addInputs(guard);
    addSettingsInput(guard);
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;

    // Huge pages: a full-screen render writes every buffer from end to end.
    PictureSession session(io, true);
    // The state of a fresh LCD window of the type.
    layOutFrame(session.view, *session.buffers, screen->width, screen->height);
    // Filled by either branch below, so the two loops after them treat icons and messages alike.
    std::vector<UnshownPicture> unshown;
    if (icon) {
        session.view.composite = 0;
        const IconSelection selection = selectIconPicture(session.ctx, session.descriptor,
                                                          input.image(), input.rootDir(), number);
        // An icon without a picture is no error and gives no warning; only a picture that was
        // named but not decoded is noted.
        if (selection.hasPicture && selection.result.status != DecodeStatus::Decoded)
            unshown.push_back({selection.fullPath, selection.result});
    } else {
        session.view.composite = 1;
        unshown =
            composeMessage(session.ctx, session.descriptor, input.image(), input.rootDir(), number);
    }
    // A picture the system could not read would be left out of the screen as if missing.
    for (const UnshownPicture& picture : unshown) {
        // All entries are looked at before any warning is printed, so a resource failure gives a
        // single error line and no PNG.
        if (picture.result.resourceFailure) {
            io.error(QStringLiteral("%1: %2").arg(picture.path, picture.result.reason));
            return kFailure;
        }
    }
    // One that is missing or refused is left out as the LCD leaves it out, but not silently:
    // the window logs it too.
    for (const UnshownPicture& picture : unshown)
        io.error(QStringLiteral("warning: %1: %2 (left out of the screen)")
                     .arg(QDir::toNativeSeparators(picture.path), picture.result.reason));

    // The surface is composed a row at a time as the PNG is written.
    const bool deviceColours = parser.isSet(QStringLiteral("device-colours"));
    // Writes screen->width words to row. The colour conversion works on the finished row, leaving
    // the picture buffers as they were. Session and screen are captured by reference and must
    // outlive the writePngRgb call.
    const auto composeRow = [&](int y, std::uint32_t* row) {
        composeSurfaceRows(session.view, *session.buffers, screen->width, screen->height, y, 1,
                           row);
        if (deviceColours)
            applyDeviceColours(row, static_cast<std::size_t>(screen->width));
    };
    QString error;
    if (!writePngRgb(output, screen->width, screen->height, composeRow, &error)) {
        io.error(error);
        return kFailure;
    }
    // Pictures left out with a warning do not change the status: the PNG was written, so the
    // command succeeds.
    return kSuccess;
}

} // namespace tessarom::cli
