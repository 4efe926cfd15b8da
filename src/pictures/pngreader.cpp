// SPDX-License-Identifier: MIT
#include "app/inputfile.h"
#include "pictures/picturebuffers.h"
#include "pictures/readerchecks.h"
#include "pictures/readers.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>

namespace tessarom {

namespace {

enum class PngRefusal
{
    None,
    Library,
    Signature,
    Header,
    TooLarge,
    Grey,
    Layout,
    Truncated,
    ChunkType
};

// Plain data only: it crosses the setjmp/longjmp region.
struct PngRun
{
    const std::uint8_t* data;
    std::size_t size;
    std::FILE* trace;
    std::uint8_t** rows;    // row pointers, of the caller's memory; set once the info is read
    std::uint8_t** rowSlot; // where the row pointers go, run->height of them
    std::uint8_t* rowBlock; // where the rows go: 4 bytes a pixel
    int lastPass;
    int channels; // as the picture itself has them, before the filler byte
    bool rowsUnfit;
    bool rowsComplete;
    bool endReached;
    DecodeStatus status;
    PngRefusal refusal;
    std::uint32_t width;
    std::uint32_t height;
    char message[256];
};

void traceLine(std::FILE* trace, const char* format, ...) __attribute__((format(printf, 2, 3)));
void traceLine(std::FILE* trace, const char* format, ...)
{
    if (!trace)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(trace, format, args);
    va_end(args);
    std::fflush(trace);
}

// The signature and the IHDR chunk up to its last field read here, the bit depth.
constexpr std::size_t kHeaderBytes = 25;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
    std::snprintf(run->message, sizeof run->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// libpng's red, green, blue, alpha bytes, read as one word, as the 32-bit pixel's blue,
// green, red, alpha: in a little-endian word red and blue change places.
constexpr std::uint32_t fromRgba(std::uint32_t bytes)
{
    const std::uint32_t rgba =
        std::endian::native == std::endian::little ? bytes : __builtin_bswap32(bytes);
    return (rgba & 0xFF00FF00u) | ((rgba >> 16) & 0xFFu) | ((rgba & 0xFFu) << 16);
}
static_assert(std::endian::native != std::endian::little ||
              fromRgba(0x40F9A713u) == bgra(0xF9, 0xA7, 0x13, 0x40));

// The rows in place as pixels, and the words from them; plain word operations, so that
// the compiler vectorises the loops.
void writePixels(const std::uint32_t* __restrict rows, std::size_t count,
                 std::uint32_t* __restrict pixels, std::uint16_t* __restrict words)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = fromRgba(rows[i]);
        pixels[i] = pixel;
        words[i] = rgb565Of(pixel);
    }
}

void writePixelsInPlace(std::uint32_t* __restrict pixels, std::size_t count,
                        std::uint16_t* __restrict words)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = fromRgba(pixels[i]);
        pixels[i] = pixel;
        words[i] = rgb565Of(pixel);
    }
}

// The signature and the IHDR chunk, which must come first: the size is checked here,
// before libpng allocates anything of picture size.
PngRefusal checkHeader(PngRun* run)
{
    if (run->size < 4 || png_sig_cmp(run->data, 0, 4) != 0)
        return PngRefusal::Signature;
    if (run->size < kHeaderBytes || std::memcmp(run->data + 12, "IHDR", 4) != 0)
        return PngRefusal::Header;
    run->width = bigEndian32(run->data + 16);
    run->height = bigEndian32(run->data + 20);
    if (!fitsFrame(run->width, run->height))
        return PngRefusal::TooLarge;
    return PngRefusal::None;
}

// The transforms of png_read_png with PNG_TRANSFORM_EXPAND (and STRIP_16). Colour rows
// come as red, green, blue, alpha, with 255 filled in where the picture has no alpha, four
// bytes a pixel like the 32-bit pixels; grey rows come as they are, to be refused once the
// file has been read. The rows go into the block the caller set aside.
void infoReady(png_structp png, png_infop info)
{
    auto* run = static_cast<PngRun*>(png_get_progressive_ptr(png));
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    png_set_expand(png);
    const bool colour = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) != 0;
    if (colour)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    run->lastPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    const bool filled = colour && (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0;
    run->channels = png_get_channels(png, info) - (filled ? 1 : 0);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (!run->rowSlot || height != run->height || rowBytes > std::size_t{run->width} * 4) {
        run->rowsUnfit = true; // no transform above makes rows any wider
        return;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        run->rowSlot[y] = run->rowBlock + std::size_t{y} * rowBytes;
    run->rows = run->rowSlot;
}

void rowReady(png_structp png, png_bytep row, png_uint_32 number, int pass)
{
    auto* run = static_cast<PngRun*>(png_get_progressive_ptr(png));
    if (!run->rows || number >= run->height)
        return;
    png_progressive_combine_row(png, run->rows[number], row);
    if (number + 1 == run->height && pass == run->lastPass)
        run->rowsComplete = true;
}

void endReached(png_structp png, png_infop)
{
    static_cast<PngRun*>(png_get_progressive_ptr(png))->endReached = true;
}

// libpng's progressive reader, fed the whole file up to its end chunk. Once the rows are
// whole libpng inflates nothing more: the rest of the image data (a stream that would
// inflate to gigabytes) and every later chunk only has its structure and check value
// read, so damage anywhere in the file refuses it, however far after the rows it sits. A
// file that ends without an end chunk is only cut short; its rows are kept when complete.
void readRows(png_structp png, png_infop info, PngRun* run)
{
    png_set_progressive_read_fn(png, run, infoReady, rowReady, endReached);
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < run->size && !run->endReached; at += kPiece)
        png_process_data(png, info, const_cast<png_bytep>(run->data + at),
                         std::min(kPiece, run->size - at));
}

bool isChunkTypeByte(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// libpng reads the header of the chunk that follows the image data without checking its
// type; every chunk up to the end chunk (or to where the file is cut short) is checked
// here, from the headers alone.
bool chunkTypesAreLetters(const PngRun& run)
{
    std::size_t at = 8;
    while (at + 8 <= run.size) {
        const std::uint8_t* header = run.data + at;
        if (!std::all_of(header + 4, header + 8, isChunkTypeByte))
            return false;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return true;
        at += std::size_t{12} + bigEndian32(header); // libpng refused lengths over 2^31 - 1
    }
    return true;
}

void refuse(PngRun* run, PngRefusal refusal)
{
    run->status = DecodeStatus::NotDecoded;
    run->refusal = refusal;
}

// libpng's part of the read of a picture whose header was accepted, up to the last pixel;
// plain locals only.
void runPng(png_structp png, png_infop info, PngRun* run, const DecodeTarget* target)
{
    if (setjmp(png_jmpbuf(png))) {
        refuse(run, PngRefusal::Library);
        return;
    }
    traceLine(run->trace, "start to read file\r\n");
    traceLine(run->trace, "reading...\r\n");
    readRows(png, info, run);
    if (!run->rowsComplete && !run->rowsUnfit) {
        refuse(run, PngRefusal::Truncated);
        return;
    }
    if (!chunkTypesAreLetters(*run)) {
        refuse(run, PngRefusal::ChunkType);
        return;
    }
    traceLine(run->trace, "png data ready\r\n");

    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    traceLine(
        run->trace,
        "row_pointers:%d,png_width:%d,png_height:%d,channels:%d,color depth:%d,color type:%d\r\n",
        static_cast<int>(reinterpret_cast<std::intptr_t>(run->rows)), static_cast<int>(width),
        static_cast<int>(height), run->channels, depth, colourType);

    const bool rgba = run->channels == 4 || colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    const bool rgb = !rgba && (run->channels == 3 || colourType == PNG_COLOR_TYPE_RGB);
    if (!rgba && !rgb) {
        refuse(run, PngRefusal::Grey);
        return;
    }
    // Guards the pixel copy against anything the header check did not foresee.
    if (depth != 8 || run->rowsUnfit || width != run->width || height != run->height ||
        png_get_rowbytes(png, info) != std::size_t{width} * 4) {
        refuse(run, PngRefusal::Layout);
        return;
    }
    // Leaves PictureWords as a clear of all of it would: the picture, then zeros.
    const std::size_t inUse = std::min(target->wordsInUse, kPictureWordCount);
    const std::size_t pictureWords = std::size_t{width} * height;
    if (inUse > pictureWords)
        std::memset(target->words + pictureWords, 0,
                    (inUse - pictureWords) * sizeof(std::uint16_t));
    if (run->rowBlock == reinterpret_cast<std::uint8_t*>(target->pixels))
        writePixelsInPlace(target->pixels, pictureWords, target->words);
    else
        writePixels(reinterpret_cast<const std::uint32_t*>(run->rowBlock), pictureWords,
                    target->pixels, target->words);
    traceLine(run->trace, "end 1\r\n");
    run->status = DecodeStatus::Decoded;
}

DecodeResult toResult(PngRefusal refusal, const PngRun& run)
{
    switch (refusal) {
    case PngRefusal::None: {
        DecodeResult decoded = decodedPicture(run.width, run.height, 24);
        decoded.pixelsWritten = decoded.wordsWritten = std::size_t{run.width} * run.height;
        decoded.wordsCleared = true;
        return decoded;
    }
    case PngRefusal::Library: {
        const QString message = QString::fromUtf8(run.message);
        DecodeResult refused =
            Refused(DecodeStatus::NotDecoded, QStringLiteral("libpng: %1").arg(message));
        // libpng's words when an allocation of its own failed.
        refused.resourceFailure =
            message.contains(QLatin1String("out of memory"), Qt::CaseInsensitive) ||
            message.contains(QLatin1String("insufficient memory"), Qt::CaseInsensitive);
        return refused;
    }
    case PngRefusal::Signature:
        return notDecodedBecause("not a PNG file");
    case PngRefusal::Header:
        return notDecodedBecause("PNG header chunk missing");
    case PngRefusal::TooLarge:
        return TooLarge(run.width, run.height);
    case PngRefusal::Grey:
        return notDecodedBecause("grey PNG pictures are not supported");
    case PngRefusal::Truncated:
        return notDecodedBecause("libpng: the file ends before the picture's last row");
    case PngRefusal::ChunkType:
        return notDecodedBecause("libpng: invalid chunk type");
    case PngRefusal::Layout:
        break;
    }
    return notDecodedBecause("unexpected PNG row layout");
}

// The rows' memory, set aside before libpng runs (its callbacks must not throw): the
// target's own pixels when the target may be written on the way, else the reader memory.
bool setAsideRows(PngRun* run, const DecodeTarget& target, ReaderMemory& memory)
{
    const std::size_t pixels = std::size_t{run->width} * run->height;
    try {
        run->rowSlot = memory.rowStart.get(run->height);
        run->rowBlock = reinterpret_cast<std::uint8_t*>(target.scratch ? target.pixels
                                                                       : memory.pixels.get(pixels));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

DecodeResult decodePngTraced(const std::uint8_t* data, std::size_t size, const DecodeTarget& target,
                             std::FILE* trace, ReaderMemory* memory)
{
    PngRun run{};
    run.data = data;
    run.size = size;
    run.trace = trace;
    // The header gives the size before libpng starts, so the rows can be set aside.
    const PngRefusal header = checkHeader(&run);
    ReaderMemory own;
    if (header == PngRefusal::None && run.width > 0 && run.height > 0 &&
        !setAsideRows(&run, target, memory ? *memory : own)) {
        DecodeResult refusal = notDecodedBecause("not enough memory for the picture's rows");
        refusal.resourceFailure = true;
        return refusal;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, pngError, pngWarning);
    // libpng's structures fail only for want of memory.
    const auto noStructure = [] {
        DecodeResult refusal = notDecodedBecause("libpng: not enough memory for its structures");
        refusal.resourceFailure = true;
        return refusal;
    };
    if (!png)
        return noStructure();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return noStructure();
    }
    png_set_user_limits(png, static_cast<png_uint_32>(kFramePixels),
                        static_cast<png_uint_32>(kFramePixels));
    // Text, profile, Exif and calibration chunks are skipped unread: the pixels need none of
    // them, inflating hostile compressed text took seconds per megabyte, and libpng allocates
    // an eXIf, pCAL or sCAL chunk's claimed length (up to 2 GB) before reading it.
    static const png_byte kSkipped[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0pCAL\0sCAL";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 8);
    // A wrong check value is damage in any chunk, not only in those the pixels need.
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
    if (header == PngRefusal::None)
        runPng(png, info, &run, &target);
    else
        refuse(&run, header);
    png_destroy_read_struct(&png, &info, nullptr);

    if (run.refusal == PngRefusal::None)
        traceLine(trace, "end 2\r\n");
    return toResult(run.refusal, run);
}

} // namespace

DecodeResult decodePng(const std::uint8_t* data, std::size_t size, const DecodeTarget& target)
{
    return decodePngTraced(data, size, target, nullptr, nullptr);
}

namespace {

DecodeResult readOpenPng(InputFile& file, const DecodeTarget& target, std::FILE* trace,
                         ReaderMemory* memory)
{
    DecodeResult refusal;
    // The header first: a large file whose header is refused is read no further.
    FileBytes bytes(file, memory);
    if (!bytes.readHead(kHeaderBytes, refusal))
        return refusal;
    PngRun head{};
    head.data = bytes.data();
    head.size = std::min(bytes.size(), kHeaderBytes);
    if (const PngRefusal headerRefusal = checkHeader(&head); headerRefusal != PngRefusal::None)
        return toResult(headerRefusal, head);
    if (!bytes.readTo(bytes.fileSize(), refusal))
        return refusal;
    return decodePngTraced(bytes.data(), bytes.size(), target, trace, memory);
}

} // namespace

DecodeResult ReadPng(const QString& path, const DecodeTarget& target, std::FILE* trace,
                     ReaderMemory* memory)
{
    traceLine(trace, "enter here %s \r\n", path.toUtf8().constData());
    InputFile file(path);
    DecodeResult refusal;
    const bool opened = openPicture(file, kMaxPngFileSize, "PNG", refusal);
    traceLine(trace, "open ok\r\n");
    if (!opened) {
        if (refusal.status == DecodeStatus::NotOpened)
            traceLine(trace, "file open error\r\n");
        return refusal;
    }
    return fromFile(file, readOpenPng(file, target, trace, memory));
}

} // namespace tessarom
