// SPDX-License-Identifier: MIT
#pragma once

#include "flash/flashoutput.h"
#include "flash/selection.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tessarom {

class FlashImage;
class ParameterImage;
struct FlashBuildResult;

// One icon of a build, as its picture ended up in the flash image. The placement fields
// are meaningful only for a stored icon (status Stored).
struct IconReport
{
    int number = 0;
    QString description;
    QString picturePath; // as the project holds it
    IconOutcome status = IconOutcome::NoPicture;
    QString reason;           // why not stored; empty otherwise
    std::uint32_t offset = 0; // into PictureData, as in the table
    std::uint32_t size = 0;   // EntryDataSize
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool mono = false; // 1 bit per pixel, else RGB565

    bool stored() const { return status == IconOutcome::Stored; }
    std::uint32_t address() const; // place in the image file: offset + 0x10000
};

// The facts of one build, for machines (JSON), the firmware (a C header) and people (the map).
struct BuildReport
{
    QString output; // the image file written
    FlashOutputKind format = FlashOutputKind::Bin;
    std::uint32_t finalAddr = 0;
    float percent = 0; // the report line's "Memory used" figure
    QString reportLine;
    std::vector<IconReport> icons; // icons 1..N in order
    // The ".bin" form's checksums, padded when the whole flash is written, and its size.
    std::uint32_t imageCrc32 = 0;
    QByteArray imageSha256; // lower-case hex
    std::uint64_t imageSize = 0;
    QString toolName; // the program that built the image
    QString toolVersion;
    QString arraySymbol; // the C array's name when the image is a C source, else empty
};

// Made right after the build, from its result and the picture table it left: later icon-mode
// selections store pictures again and may move entries.
BuildReport makeBuildReport(const ParameterImage& image, const FlashImage& flash,
                            const FlashBuildResult& result, const QString& output);

// "stored", "noPicture", "missing", "notDecoded", "refused".
QString outcomeName(IconOutcome outcome);

// The report as JSON, keys in the documented order, UTF-8, ending in a newline.
QByteArray buildReportJson(const BuildReport& report);

} // namespace tessarom
