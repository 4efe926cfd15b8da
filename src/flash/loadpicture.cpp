// SPDX-License-Identifier: MIT
#include "flash/loadpicture.h"

#include "flash/flashimage.h"
#include "pictures/picturebuffers.h"

#include <bit>
#include <cstring>

namespace tessarom {

namespace {

// Start of picture n's data: passEnd in a pass; else 0 for icon 1, the header's finalAddr
// for icon 0, and the end of entry n-1 for the rest (chains only in ascending order).
std::uint64_t dataStartOf(const PictureContext& ctx, std::uint16_t n)
{
    if (ctx.pass.passActive)
        return ctx.pass.passEnd;
    if (n == 0)
        return ctx.flash.entry(0).offset;
    if (n == 1)
        return 0;
    const PictureEntry prev = ctx.flash.entry(n - 1u);
    return std::uint64_t{prev.offset} + EntryDataSize(prev);
}

// RGB565 words low byte first; mono bytes are the low bytes of the words.
void copyPictureData(std::uint8_t* out, const std::uint16_t* words, std::uint32_t size, bool mono)
{
    if (mono) {
        for (std::uint32_t i = 0; i < size; ++i)
            out[i] = static_cast<std::uint8_t>(words[i]);
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, words, size);
        return;
    }
    for (std::uint32_t i = 0; i < size / 2; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(words[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
}

} // namespace

DecodeResult LoadPicture(PictureContext& ctx, const QString& path, PictureDescriptor& descriptor,
                         const PictureAhead* ahead)
{
    DecodeResult result = decodePicture(ctx, path, descriptor, ahead);
    if (ctx.view.composite == 0 && result.status == DecodeStatus::Decoded) {
        const QString refused = StorePicture(ctx, descriptor);
        result.stored = refused.isEmpty();
        result.reason = refused;
    }
    if (result.status == DecodeStatus::SizeOnly || result.status == DecodeStatus::Decoded)
        requestRepaint(ctx);
    return result;
}

QString StorePicture(PictureContext& ctx, const PictureDescriptor& descriptor)
{
    const std::uint16_t n = descriptor.number;
    if (n >= flash::kEntryCount)
        return QStringLiteral("picture number %1 is beyond the picture table (0..%2)")
            .arg(n)
            .arg(flash::kEntryCount - 1);
    // The entry's sizes are 16 bits: a wider or taller picture would be stored cut to its low bits.
    if (descriptor.width > 0xFFFF || descriptor.height > 0xFFFF)
        return QStringLiteral(
                   "picture of %1 x %2 pixels does not fit the picture table's 16-bit sizes")
            .arg(descriptor.width)
            .arg(descriptor.height);
    // No reader delivers more; it also keeps EntryDataSize's 32-bit product from wrapping.
    if (std::uint64_t{ctx.view.pictureWidth} * ctx.view.pictureHeight > kFramePixels)
        return QStringLiteral("picture of %1 x %2 pixels is larger than the picture buffer")
            .arg(ctx.view.pictureWidth)
            .arg(ctx.view.pictureHeight);

    PictureEntry e;
    e.number = n;
    e.height = ctx.view.pictureHeight;
    e.width = ctx.view.pictureWidth;
    e.flags = descriptor.type == 1 ? flash::kFlagMono : 0x00;
    e.x = ctx.view.posX;
    e.y = ctx.view.posY;
    e.aux = descriptor.aux;
    const std::uint32_t size = EntryDataSize(e);
    const std::uint64_t start = dataStartOf(ctx, n);
    if (start > flash::kDataSize || size > flash::kDataSize - start)
        return QStringLiteral(
                   "picture data (%1 bytes at offset %2) would end past the %3-byte data area")
            .arg(size)
            .arg(start)
            .arg(flash::kDataSize);

    FlashImage& image = ctx.flash;
    if (n == 0 && !ctx.pass.passActive) {
        e.offset = image.entry(0).offset; // the header's finalAddr stays
        PictureEntry first = image.entry(1);
        first.offset = 0;
        image.setEntry(1, first);
    } else {
        e.offset = static_cast<std::uint32_t>(start);
    }
    image.setEntry(n, e);
    // A pass that reads headers only has no pixels to store: the entry is all it keeps.
    if (!ctx.headersOnly)
        copyPictureData(image.dataForWrite(start, size), ctx.buffers.PictureWords.get(),
                        static_cast<std::uint32_t>(size), e.flags == flash::kFlagMono);
    if (ctx.pass.passActive)
        ctx.pass.passEnd = static_cast<std::uint32_t>(start + size);
    return {};
}

} // namespace tessarom
