// SPDX-License-Identifier: MIT
// tessarom-picgen: writes the demo project's pictures into the folder given (default: the
// source tree's examples/demo/Tessarom/pics).
#include "picgen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace tessarom::picgen;

namespace {

// Draws five small pictures in code and writes them as BMP, PNG and JPEG files into one folder.
// Each drawing function returns a finished Picture; main checks the command line, creates the
// folder, encodes all the pictures into a table and then writes them one by one. An encoder
// reports failure by an empty array and the file writer by a non-empty message, and main turns
// both into the exit status.
Picture logoPicture()
{
    Picture p(96, 64);
    p.verticalGradient({20, 40, 110}, {90, 20, 120});
    p.fillCircle(78, 16, 11, {250, 200, 40});
    p.fillRect(0, 50, 96, 14, {30, 30, 40});
    // Twelve dashes, 4 pixels wide with gaps of 4, fill the width; the last starts at x = 88.
    for (int x = 0; x < 96; x += 8)
        p.fillRect(x, 54, 4, 6, {250, 200, 40});
    p.drawText(4, 6, "TESS", 2, {255, 255, 255});
    p.drawText(4, 24, "AROM", 2, {120, 230, 255});
    return p;
}

// Uses pure black and white only, so the brightness threshold in bmp1 reproduces it exactly.
Picture battery()
{
    Picture p(32, 16);
    p.fillRect(1, 2, 27, 12, {255, 255, 255});
    // Inset by one pixel on each side, this turns the white block into an outline.
    p.fillRect(2, 3, 25, 10, {0, 0, 0});
    p.fillRect(28, 5, 3, 6, {255, 255, 255});
    // Bars start at x = 4, 12 and 20; the last ends at 25, one pixel short of the interior's right
    // edge at 26.
    for (int bar = 0; bar < 3; ++bar)
        p.fillRect(4 + bar * 8, 5, 6, 6, {255, 255, 255});
    return p;
}

Picture badge()
{
    Picture p(48, 48, {0, 0, 0, 0});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // 23.5 is the midpoint of pixels 0 to 47, which keeps the disc symmetric.
            const double d = std::hypot(x - 23.5, y - 23.5);
            // Full opacity up to a distance of 19, none from 22 on; at 20.5 the edge is 0.5 and
            // alpha becomes 127.
            const double edge =
                std::clamp(22.0 - d, 0.0, 3.0) / 3.0; // a soft rim three pixels wide
            // Darkens downwards from 200 to 106 at y = 47, so it stays within a byte.
            const auto shade = static_cast<std::uint8_t>(200 - y * 2);
            p.set(x, y, {40, shade, 90, static_cast<std::uint8_t>(edge * 255)});
        }
    // The short stroke falls from (13, 23) to (21, 31), where the long one starts and climbs two
    // rows a column to (29, 15). Repeating both at three vertical offsets thickens them and closes
    // the steps.
    for (int i = 0; i < 3; ++i) // a check mark
        for (int t = 0; t < 9; ++t) {
            p.fillRect(13 + t, 23 + t + i, 2, 2, {255, 255, 255, 255});
            p.fillRect(21 + t, 31 - 2 * t + i, 2, 2, {255, 255, 255, 255});
        }
    return p;
}

Picture photo()
{
    // Dividing by 159 and 119, the last column and row, makes the ramps reach exactly 255 at the
    // far edges. Red and blue run in opposite directions across, green runs down.
    Picture p(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            p.set(x, y,
                  {static_cast<std::uint8_t>(x * 255 / 159),
                   static_cast<std::uint8_t>(y * 255 / 119),
                   static_cast<std::uint8_t>(255 - x * 255 / 159)});
    p.fillCircle(50, 60, 25, {255, 255, 255});
    p.fillCircle(50, 60, 18, {220, 40, 40});
    p.fillRect(95, 35, 45, 50, {20, 20, 20});
    p.fillRect(100, 40, 35, 40, {60, 200, 90});
    p.drawText(20, 100, "PHOTO", 2, {255, 255, 255});
    return p;
}

Picture paletteStripes()
{
    const Rgba colours[] = {{230, 30, 30}, {240, 150, 20}, {240, 230, 30},
                            {40, 180, 60}, {30, 120, 230}, {120, 50, 200}};
    // The background is fully transparent and the lower panel has alpha 128, so the palette
    // picture carries transparency as well as colours.
    Picture p(64, 32, {0, 0, 0, 0});
    // Stripes 10 wide start at x = 2, 12 and so on to 52, so they meet without gaps and end at 61,
    // level with the panel below.
    for (int i = 0; i < 6; ++i)
        p.fillRect(2 + i * 10, 2, 10, 16, colours[i]);
    p.fillRect(2, 20, 60, 11, {255, 255, 255, 128});
    p.drawText(11, 22, "PALETTE", 1, {20, 20, 20});
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarom-picgen"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the demo project's pictures (logo.bmp, battery.bmp, badge.png, "
                       "photo.jpg, palette.png) into FOLDER."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QStringLiteral("Where to write them (default: the source tree's "
                       "examples/demo/Tessarom/pics); created when missing."),
        QStringLiteral("[FOLDER]"));
    // parse only records errors and leaves the printing and exit to the caller, so usage errors
    // can return 2 while failures in the work itself return 1. Help must then be handled by hand
    // too, which the next block does.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "tessarom-picgen: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        const QByteArray help = parser.helpText().toLocal8Bit();
        // Cleared so that an older error is not reported as the cause; if the failed write sets
        // none, EIO stands in.
        errno = 0;
        // The flush is part of the test because stdout is buffered: a full disk may show up only
        // when the data is pushed out.
        const bool written = std::fwrite(help.constData(), 1, static_cast<std::size_t>(help.size()),
                                         stdout) == static_cast<std::size_t>(help.size()) &&
                             std::fflush(stdout) == 0;
        if (!written)
            std::fprintf(stderr, "tessarom-picgen: standard output: %s\n",
                         std::strerror(errno != 0 ? errno : EIO));
        return written ? 0 : 1;
    }
    // Arguments after a bare -- count as positional even when they begin with a dash, so the check
    // below still has to look for one.
    const QStringList args = parser.positionalArguments();
    // A folder named like an option is far more likely a mistyped option.
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "tessarom-picgen: expected at most one FOLDER, not an option; see "
                             "--help\n");
        return 2;
    }
    const QString folder = !args.isEmpty()
                               ? args.first()
                               : QStringLiteral(TESSAROM_SOURCE_DIR "/examples/demo/Tessarom/pics");
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tessarom-picgen: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // Initialising this table runs every drawing and encoding step, so all the bytes are in memory
    // before the first file is written.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"logo.bmp", bmp24(logoPicture())},
        {"battery.bmp", bmp1(battery(), {0, 0, 0}, {255, 255, 255})},
        {"badge.png", pngFile(badge(), {PngColour::Rgba, 8, false, false})},
        {"photo.jpg", jpegFile(photo(), {JpegColour::Rgb, 90, false})},
        {"palette.png", pngFile(paletteStripes(), {PngColour::Palette, 8, true, false})},
    };
    int failures = 0;
    // A failure is counted and the loop goes on, so one bad picture does not hold back the others.
    // Written paths go to stdout and errors to stderr.
    for (const auto& file : files) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(file.name));
        // Empty bytes are caught here, before writing, so a failed encoder does not leave an empty
        // file behind.
        const QString error = file.bytes.isEmpty() ? QStringLiteral("%1: encoder failed").arg(path)
                                                   : writePictureFile(path, file.bytes);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "tessarom-picgen: %s\n", qPrintable(error));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures == 0 ? 0 : 1;
}
