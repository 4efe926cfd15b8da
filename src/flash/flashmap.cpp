// SPDX-License-Identifier: MIT
#include "flash/flashmap.h"

#include "flash/buildreport.h"
#include "flash/flashimage.h"

#include <algorithm>

namespace tessarom {

namespace {

// Turns a build report into the positions, colours and texts of a map of the flash image, and
// finds the block under a point. layOutFlashMap works downwards: headings and frames, then the
// table, the stored pictures by offset and the free space, then the legend with totals gathered on
// the way. Blocks go through addBlock, which gives them rectangles in both views: the grid has a
// fixed scale, while the strip's scale follows from the end of the used data. blockAt searches the
// finished rectangles, so it needs a layout that is already filled.
constexpr double kLeft = 84; // room for the row addresses
constexpr double kGridWidth = 1024;
constexpr double kRowHeight = 12;
constexpr double kRowGap = 3;
constexpr double kTop = 48; // below the first heading
constexpr double kStripHeight = 40;
constexpr double kMinBlockWidth = 1; // a picture of a few bytes still shows and takes a hover
constexpr std::uint32_t kRows = flash::kImageSize / kMapRowBytes;

constexpr std::uint32_t kTableFill = 0x8C8C8C;
constexpr std::uint32_t kFreeFill = 0xF2F2F2;
constexpr std::uint32_t kRgbFills[2] = {0x2F6DB5, 0x5B97DB};
constexpr std::uint32_t kMonoFills[2] = {0xD9791A, 0xF0A648};

// Only the digits are put in upper case, so the prefix keeps its small x: 74560 gives "0x12340".
// There is no padding.
QString hexAddress(std::uint32_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// The rectangles of bytes [begin, end) in the grid: one per row touched.
void gridRects(std::uint64_t begin, std::uint64_t end, bool picture, std::vector<MapRect>& out)
{
    // 1024 pixels for 0x40000 bytes make one pixel 256 bytes. Bytes 0x3FF00 to 0x40100 thus give
    // two rectangles one pixel wide: at x = 84 + 1023 in row 0 and at x = 84 in row 1.
    const double scale = kGridWidth / kMapRowBytes;
    while (begin < end) {
        const std::uint64_t row = begin / kMapRowBytes;
        const std::uint64_t rowEnd = std::min<std::uint64_t>(end, (row + 1) * kMapRowBytes);
        double x = kLeft + static_cast<double>(begin - row * kMapRowBytes) * scale;
        double w = static_cast<double>(rowEnd - begin) * scale;
        if (picture && w < kMinBlockWidth) {
            w = kMinBlockWidth;
            // A widened rectangle at the end of a row moves left, so that it stays inside the
            // frame.
            x = std::min(x, kLeft + kGridWidth - w);
        }
        out.push_back({x, kTop + static_cast<double>(row) * (kRowHeight + kRowGap), w, kRowHeight});
        begin = rowEnd;
    }
}

// The rectangle of bytes [begin, end) in the strip of the used part, [0, shown).
void stripRect(std::uint64_t begin, std::uint64_t end, std::uint64_t shown, double top,
               bool picture, std::vector<MapRect>& out)
{
    // The free space begins at the end of the used part, so it gets no rectangle here, and the
    // width below cannot turn negative.
    if (begin >= shown)
        return;
    end = std::min(end, shown);
    // The divisor must not be 0; layOutFlashMap passes at least 1. With 0x20000 bytes shown, a
    // pixel is 128 bytes and the table fills 512 pixels, half the strip.
    const double scale = kGridWidth / static_cast<double>(shown);
    double x = kLeft + static_cast<double>(begin) * scale;
    double w = static_cast<double>(end - begin) * scale;
    if (picture && w < kMinBlockWidth) {
        w = kMinBlockWidth;
        x = std::min(x, kLeft + kGridWidth - w);
    }
    out.push_back({x, top, w, kStripHeight});
}

QString pictureTitle(const IconReport& icon)
{
    QString name = QStringLiteral("icon %1").arg(icon.number);
    if (!icon.description.isEmpty())
        name += QLatin1Char(' ') + icon.description;
    // The three texts go in with one arg call, so a "%2" inside a description is not taken for a
    // place marker.
    return QStringLiteral("%1, %2 bytes at %3")
        .arg(name, groupedNumber(icon.size), hexAddress(icon.address()));
}

} // namespace

QString groupedNumber(std::uint64_t value)
{
    QString digits = QString::number(value);
    // Going from right to left keeps the positions still to come valid: 8323072 becomes 8323,072
    // and then 8,323,072. The test at > 0 keeps a comma from leading a number such as 123.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// The result points into blocks, so it holds only as long as that vector lives and is not changed.
const MapBlock* FlashMapLayout::blockAt(double px, double py) const
{
    const MapBlock* found = nullptr;
    for (const MapBlock& block : blocks) {
        for (const MapRect& r : block.rects) {
            if (!r.contains(px, py))
                continue;
            // The first hit stays unless it has icon number 0 and a later one does not. Widened
            // pictures can overlap their neighbours; between two pictures the earlier in the list
            // wins.
            if (!found || (block.icon != 0 && found->icon == 0))
                found = &block;
        }
    }
    return found;
}

FlashMapLayout layOutFlashMap(const BuildReport& report)
{
    FlashMapLayout map;
    // 32 rows of 15 pixels less the last gap end the grid at y = 525; the strip then begins at
    // 571.
    const double gridBottom = kTop + kRows * (kRowHeight + kRowGap) - kRowGap;
    const double stripHeading = gridBottom + 34;
    const double stripTop = stripHeading + 12;
    // Added in 64 bits, so that a large finalAddr cannot wrap around. finalAddr counts from the
    // start of the picture data, hence the table size on top.
    const std::uint64_t dataEnd = flash::kTableSize + std::uint64_t{report.finalAddr};
    const std::uint64_t shown = std::max<std::uint64_t>(dataEnd, 1);

    map.texts.push_back(
        {kLeft, kTop - 14, QStringLiteral("Flash image, 8 MiB: one row is 256 KiB"), true});
    // Every fourth row is labelled, which is a step of 1 MiB: 0x0, 0x100000 and so on.
    for (std::uint32_t row = 0; row < kRows; row += 4)
        map.texts.push_back({8, kTop + row * (kRowHeight + kRowGap) + kRowHeight - 2,
                             hexAddress(row * kMapRowBytes), false});
    map.texts.push_back({kLeft, stripHeading,
                         QStringLiteral("Used part: 0x0 to %1")
                             .arg(hexAddress(static_cast<std::uint32_t>(dataEnd))),
                         true});
    map.frames.push_back({kLeft, kTop, kGridWidth, gridBottom - kTop});
    map.frames.push_back({kLeft, stripTop, kGridWidth, kStripHeight});

    // The block comes in with empty rects; its address and size alone decide where it is drawn.
    // Grid rectangles are added first, the strip's last.
    const auto addBlock = [&](MapBlock block, bool picture) {
        const std::uint64_t begin = block.address;
        const std::uint64_t end = begin + block.size;
        gridRects(begin, end, picture, block.rects);
        stripRect(begin, end, shown, stripTop, picture, block.rects);
        map.blocks.push_back(std::move(block));
    };
    addBlock({MapBlockKind::Table,
              0,
              0,
              static_cast<std::uint32_t>(flash::kTableSize),
              QStringLiteral("picture table, %1 bytes at 0x0 (%2 entries of %3 bytes)")
                  .arg(groupedNumber(flash::kTableSize))
                  .arg(flash::kEntryCount)
                  .arg(flash::kEntrySize),
              kTableFill,
              {}},
             false);

    // A picture of size 0 is left out: the grid would draw nothing for it, but the strip would
    // widen it to a pixel.
    std::vector<const IconReport*> stored;
    for (const IconReport& icon : report.icons)
        if (icon.stored() && icon.size > 0)
            stored.push_back(&icon);
    // Pictures with the same offset keep the order of the report, so the same report gives the
    // same shades and block order.
    std::stable_sort(stored.begin(), stored.end(), [](const IconReport* a, const IconReport* b) {
        return a->offset < b->offset;
    });
    std::uint64_t rgbBytes = 0;
    std::uint64_t monoBytes = 0;
    int rgbCount = 0;
    int monoCount = 0;
    for (const IconReport* picture : stored) {
        const IconReport& icon = *picture;
        const bool mono = icon.mono;
        (mono ? monoBytes : rgbBytes) += icon.size;
        // Two shades per hue, in turn, so that neighbours of one format stay apart.
        const int shade = (mono ? monoCount : rgbCount) % 2;
        // Counted after the shade is taken, so the first picture of a format gets shade 0, the one
        // shown in the legend.
        ++(mono ? monoCount : rgbCount);
        addBlock({mono ? MapBlockKind::Mono1 : MapBlockKind::Rgb565,
                  icon.number,
                  icon.address(),
                  icon.size,
                  pictureTitle(icon),
                  (mono ? kMonoFills : kRgbFills)[shade],
                  {}},
                 true);
    }
    // The end is capped at the image size, so the subtraction gives 0 rather than wrapping. With 0
    // there is no free block, though the legend still has its line.
    const std::uint32_t freeBytes = static_cast<std::uint32_t>(
        flash::kImageSize - std::min<std::uint64_t>(dataEnd, flash::kImageSize));
    if (freeBytes > 0)
        addBlock(
            {MapBlockKind::Free,
             0,
             static_cast<std::uint32_t>(dataEnd),
             freeBytes,
             QStringLiteral("free, %1 bytes at %2")
                 .arg(groupedNumber(freeBytes), hexAddress(static_cast<std::uint32_t>(dataEnd))),
             kFreeFill,
             {}},
            false);

    double y = stripTop + kStripHeight + 34;
    map.texts.push_back({kLeft, y, QStringLiteral("Legend"), true});
    // Moves y down before drawing, so y is always the baseline of the last line written and the
    // total below can go on from it.
    const auto legend = [&](std::uint32_t fill, const QString& text) {
        y += 20;
        map.swatches.push_back({{kLeft, y - 11, 14, 14}, fill});
        map.texts.push_back({kLeft + 22, y, text, false});
    };
    legend(kTableFill,
           QStringLiteral("Picture table: %1 bytes").arg(groupedNumber(flash::kTableSize)));
    legend(
        kRgbFills[0],
        QStringLiteral("RGB565 pictures: %1, %2 bytes").arg(rgbCount).arg(groupedNumber(rgbBytes)));
    legend(kMonoFills[0], QStringLiteral("1-bit pictures: %1, %2 bytes")
                              .arg(monoCount)
                              .arg(groupedNumber(monoBytes)));
    legend(kFreeFill, QStringLiteral("Free: %1 bytes").arg(groupedNumber(freeBytes)));
    y += 24;
    map.texts.push_back({kLeft, y,
                         QStringLiteral("Used: %1 of %2 data bytes; %3")
                             .arg(groupedNumber(report.finalAddr), groupedNumber(flash::kDataSize),
                                  report.reportLine),
                         false});
    map.width = kLeft + kGridWidth + 16;
    map.height = y + 16;
    return map;
}

} // namespace tessarom
