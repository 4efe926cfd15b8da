// SPDX-License-Identifier: MIT
#include "flash/flashoutput.h"

#include "app/outputfile.h"
#include "flash/flashimage.h"
#include "flash/imageforms.h"
#include "flash/intelhex.h"

namespace tessarom {

namespace {

// Chooses an output form from a path's ending and writes the used part of the flash image as raw
// bytes, Intel HEX or an empty file. The short writeFlashOutput derives the kind and calls the
// longer one, which hands S-records and C arrays to the overload taking a FlashOutputForm. Both
// failure and success end in a bool, with the text going to error when that is not null.
bool failFlash(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

FlashOutputKind outputKindForPath(const QString& path)
{
    if (path.endsWith(QLatin1String(".bin"), Qt::CaseSensitive))
        return FlashOutputKind::Bin;
    if (path.endsWith(QLatin1String(".hex"), Qt::CaseSensitive))
        return FlashOutputKind::Hex;
    return FlashOutputKind::Empty;
}

// An ending that is already known wins over the chosen type: "a.hex" with type 1 stays as it is,
// while "a.rom" with type 2 becomes "a.rom.hex".
QString applyExtensionRule(const QString& path, int fileType)
{
    if (fileType != kFileTypeBin && fileType != kFileTypeHex)
        return path;
    if (outputKindForPath(path) != FlashOutputKind::Empty)
        return path;
    return path + (fileType == kFileTypeHex ? QLatin1String(".hex") : QLatin1String(".bin"));
}

bool writeFlashOutput(FlashImage& image, std::uint32_t finalAddr, const QString& path,
                      QString* error)
{
    return writeFlashOutput(image, finalAddr, path, outputKindForPath(path), error);
}

bool writeFlashOutput(FlashImage& image, std::uint32_t finalAddr, const QString& path,
                      FlashOutputKind kind, QString* error)
{
    // The overload called here sends back only Bin, Hex and Empty, so the two cannot call each
    // other in a circle.
    if (kind == FlashOutputKind::Srec || kind == FlashOutputKind::CSource) {
        FlashOutputForm form;
        form.kind = kind;
        return writeFlashOutput(image, finalAddr, path, form, error);
    }
    // Tested before the header is written, so a refused call leaves the image unchanged.
    if (finalAddr > flash::kDataSize)
        return failFlash(error, QStringLiteral("%1: final address %2 lies beyond the data area")
                                    .arg(path)
                                    .arg(finalAddr, 0, 16));
    QByteArray content;
    if (kind != FlashOutputKind::Empty) {
        image.writeHeader(finalAddr);
        const std::size_t used = flash::kTableSize + finalAddr;
        // fromRawData does not copy: content borrows the image's memory, which must stay unchanged
        // until the file is written.
        if (kind == FlashOutputKind::Bin)
            content = QByteArray::fromRawData(reinterpret_cast<const char*>(image.bytes(used)),
                                              static_cast<qsizetype>(used));
        else
            content = encodeIntelHex(image.bytes(used), used);
    }
    return writeOutputFile(path, content, error);
}

} // namespace tessarom
