// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace tessarom {

class Prompter;

// A block that only grows and keeps whatever was last written into it. Large ones are
// mapped in huge pages: a full-screen picture would otherwise fault in 2,000 small ones.
template <typename T> class ReusedBlock
{
public:
    // At least n elements, of undefined value. Throws std::bad_alloc when they cannot be had;
    // the block is then empty, and a later, smaller request allocates afresh.
    T* get(std::size_t n)
    {
        if (n > m_size) {
            const std::size_t grown = std::max(n, m_size + m_size / 2);
            m_heap.reset();
            m_pages.reset();
            m_size = 0;
            try {
                allocate(grown);
            } catch (const std::bad_alloc&) {
                if (grown == n)
                    throw;
                allocate(n); // the room to grow is what did not fit
            }
        }
        return m_pages ? m_pages.get() : m_heap.get();
    }

private:
    // The size is recorded only once the memory is there.
    void allocate(std::size_t n)
    {
        if (n >= kMappedFrom / sizeof(T))
            m_pages = allocateZeroed<T>(n, 0);
        else
            m_heap = std::make_unique_for_overwrite<T[]>(n);
        m_size = n;
    }

    static constexpr std::size_t kMappedFrom = std::size_t{2} << 20;
    std::unique_ptr<T[]> m_heap;
    ZeroedArray<T> m_pages;
    std::size_t m_size = 0;
};

// Memory the readers keep from one picture to the next, so that a build does not allocate
// (and fault in) fresh pages for every file it reads. One thread at a time uses one.
struct ReaderMemory
{
    ReusedBlock<std::uint8_t> file;      // the file's bytes
    ReusedBlock<std::uint32_t> pixels;   // decoded PNG rows, before they are known whole
    ReusedBlock<std::uint8_t*> rowStart; // libpng's row pointers
};

// Readers of one picture file. Pictures of more than kFramePixels pixels are refused
// (NotDecoded); no reader reads past the file's bytes or writes past the buffers. `memory`,
// when given, is where they work; else they allocate their own for the one picture.

// BMP (own parser). A file that cannot be opened shows "Open file error bmp!" through the
// prompter (when given) and returns NotOpened.
DecodeResult ReadBmp(const QString& path, const DecodeTarget& target, Prompter* prompter,
                     ReaderMemory* memory = nullptr);
DecodeResult decodeBmp(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);
// What ReadBmp would return but for the pixels, from the first bytes and the file's size:
// a BMP whose header is accepted and whose file holds the pixel data it describes always
// decodes. Decoded with the size and type then, but nothing written (pixelsWritten 0). The
// pixel data is read all the same, so a file that cannot be read whole fails as in ReadBmp.
DecodeResult readBmpHeader(const QString& path, Prompter* prompter, ReaderMemory* memory = nullptr);

// JPEG through libjpeg-turbo. Fails silently. RGB, CMYK and grey output are written (grey
// as red = green = blue); other colour spaces are refused before any pixel. libjpeg reads
// progressive and multi-scan files wholly before the first row and treats data that ends
// early as a warning (the rest is filled in); a fatal error while single-scan rows are being
// written still gives NotDecoded but keeps the rows written so far.
DecodeResult ReadJpeg(const QString& path, const DecodeTarget& target,
                      ReaderMemory* memory = nullptr);
DecodeResult decodeJpeg(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

// PNG through libpng with PNG_TRANSFORM_EXPAND (and PNG_TRANSFORM_STRIP_16 for 16-bit
// files). Grey and grey+alpha are NotDecoded. Writes its trace lines to `trace` (stdout in
// the GUI; nullptr for none). The size is checked from the IHDR chunk before libpng
// allocates its rows, and pixels are written only after the whole file decoded.
DecodeResult ReadPng(const QString& path, const DecodeTarget& target, std::FILE* trace,
                     ReaderMemory* memory = nullptr);
DecodeResult decodePng(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

} // namespace tessarom
