// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace tessarom {

struct BuildReport;

// A picture of the 8 MiB flash image, in pixels, for the SVG writer and the map window alike:
// the whole image as a grid of rows (kMapRowBytes each), below it the used part (table and
// data up to finalAddr) stretched over one strip, and a legend with the totals.
struct MapRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool contains(double px, double py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

enum class MapBlockKind
{
    Table,
    Rgb565,
    Mono1,
    Free,
};

// One span of the image: the table, a stored picture or the free space; drawn as one rectangle
// per row it touches, in both views.
struct MapBlock
{
    MapBlockKind kind = MapBlockKind::Free;
    int icon = 0;              // the icon number of a picture, else 0
    std::uint32_t address = 0; // first byte in the image
    std::uint32_t size = 0;
    QString title;          // "icon 12 logo, 9,216 bytes at 0x12340"
    std::uint32_t fill = 0; // 0xRRGGBB
    std::vector<MapRect> rects;
};

struct MapText
{
    double x = 0;
    double y = 0; // baseline
    QString text;
    bool heading = false;
};

struct MapSwatch
{
    MapRect rect;
    std::uint32_t fill = 0;
};

struct FlashMapLayout
{
    double width = 0;
    double height = 0;
    std::vector<MapBlock> blocks; // table, pictures in image order, free space
    std::vector<MapText> texts;   // headings, row addresses, legend
    std::vector<MapSwatch> swatches;
    std::vector<MapRect> frames; // outlines of the two views

    // The block drawn at (px, py), or nullptr; pictures win over the table and free space.
    const MapBlock* blockAt(double px, double py) const;
};

constexpr std::uint32_t kMapRowBytes = 0x40000; // 256 KiB a row: 32 rows

FlashMapLayout layOutFlashMap(const BuildReport& report);

// "9,216": digits in groups of three.
QString groupedNumber(std::uint64_t value);

} // namespace tessarom
