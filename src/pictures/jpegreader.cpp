// SPDX-License-Identifier: MIT
#include "app/inputfile.h"
#include "pictures/picturebuffers.h"
#include "pictures/readerchecks.h"
#include "pictures/readers.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace tessarom {

namespace {

// libjpeg's error manager followed by our way back out of the library.
struct JpegErrorTrap
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

enum class JpegRefusal
{
    None,
    Library,
    TooLarge,
    ColourSpace
};

// Plain data only: it crosses the setjmp/longjmp region. The decompressor lives here, in
// the caller's frame, so its state stays defined after a longjmp.
struct JpegOutcome
{
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    DecodeStatus status;
    JpegRefusal refusal;
    std::uint32_t width;
    std::uint32_t height;
    int colourSpace;
    std::size_t pixelsWritten; // rows written so far, as pixels (and words)
    jpeg_progress_mgr progress;
};

// Encoders write a dozen scans; each scan walks the whole picture again, so a file of
// thousands of repeated scans would keep the reader busy for minutes.
constexpr int kMaxScans = 500;

void limitScans(j_common_ptr cinfo)
{
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxScans)
        return;
    auto* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    std::snprintf(trap->message, sizeof trap->message, "more than %d scans", kMaxScans);
    std::longjmp(trap->jump, 1);
}

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    auto* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

void jpegSilent(j_common_ptr) {}

void writeScanline(const JSAMPLE* s, J_COLOR_SPACE space, std::uint32_t width, std::uint32_t* out,
                   std::uint16_t* words)
{
    switch (space) {
    case JCS_RGB:
        writeThreeBytePixels<true>(s, width, out, words);
        break;
    case JCS_CMYK:
        for (std::uint32_t c = 0; c < width; ++c, s += 4) {
            const auto red = static_cast<std::uint8_t>(s[0] * s[3] / 255);
            const auto green = static_cast<std::uint8_t>(s[1] * s[3] / 255);
            const auto blue = static_cast<std::uint8_t>(s[2] * s[3] / 255);
            out[c] = bgra(blue, green, red, 255);
            words[c] = PackRgb565(red, green, blue);
        }
        break;
    case JCS_GRAYSCALE:
        for (std::uint32_t c = 0; c < width; ++c) {
            out[c] = bgra(s[c], s[c], s[c], 255);
            words[c] = PackRgb565(s[c], s[c], s[c]);
        }
        break;
    default:
        break;
    }
}

// libjpeg-turbo writes colour pixels straight into the 32-bit buffer in its byte order
// (blue, green, red, alpha 255 on a little-endian machine), with the same values as its
// three-byte RGB; only the words are then made from them.
#ifdef JCS_EXTENSIONS
constexpr bool kDirectPixels = true;
constexpr J_COLOR_SPACE kDirectSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
#else
constexpr bool kDirectPixels = false;
constexpr J_COLOR_SPACE kDirectSpace = JCS_RGB;
#endif

void writeWords(const std::uint32_t* __restrict pixels, std::uint32_t width,
                std::uint16_t* __restrict words)
{
    for (std::uint32_t c = 0; c < width; ++c)
        words[c] = rgb565Of(pixels[c]);
}

void refuseJpeg(JpegOutcome* outcome, JpegRefusal refusal)
{
    outcome->status = DecodeStatus::NotDecoded;
    outcome->refusal = refusal;
    jpeg_destroy_decompress(&outcome->cinfo);
}

// Everything between setjmp and the last libjpeg call lives here, with plain locals only.
void runJpeg(const std::uint8_t* data, std::size_t size, const DecodeTarget* target,
             JpegOutcome* outcome)
{
    jpeg_decompress_struct& cinfo = outcome->cinfo;
    cinfo.err = jpeg_std_error(&outcome->trap.manager);
    outcome->trap.manager.error_exit = jpegErrorExit;
    outcome->trap.manager.output_message = jpegSilent;
    // Any fatal error is a refusal, also one found after the last row (a second frame
    // header, a marker libjpeg does not know): the file is damaged wherever the damage sits.
    if (setjmp(outcome->trap.jump)) {
        refuseJpeg(outcome, JpegRefusal::Library);
        return;
    }
    jpeg_create_decompress(&cinfo);
    outcome->progress.progress_monitor = limitScans;
    cinfo.progress = &outcome->progress;
    // An empty file is refused here, with libjpeg's "Empty input file".
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    outcome->colourSpace = cinfo.out_color_space;
    if (cinfo.out_color_space != JCS_RGB && cinfo.out_color_space != JCS_CMYK &&
        cinfo.out_color_space != JCS_GRAYSCALE) {
        refuseJpeg(outcome, JpegRefusal::ColourSpace);
        return;
    }
    if (!fitsFrame(cinfo.image_width, cinfo.image_height)) {
        outcome->width = cinfo.image_width;
        outcome->height = cinfo.image_height;
        refuseJpeg(outcome, JpegRefusal::TooLarge);
        return;
    }
    const bool direct = kDirectPixels && cinfo.out_color_space == JCS_RGB;
    if (direct)
        cinfo.out_color_space = kDirectSpace;
    jpeg_start_decompress(&cinfo);
    const std::uint32_t width = cinfo.output_width;
    const std::uint32_t height = cinfo.output_height;
    JSAMPARRAY row = direct ? nullptr
                            : (*cinfo.mem->alloc_sarray)(
                                  reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                  width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    while (cinfo.output_scanline < height) {
        const std::size_t start = std::size_t{cinfo.output_scanline} * width;
        std::uint32_t* pixels = target->pixels + start;
        JSAMPROW into = direct ? reinterpret_cast<JSAMPROW>(pixels) : row[0];
        if (jpeg_read_scanlines(&cinfo, &into, 1) != 1)
            break; // a suspending source never stalls here: the memory source fakes an end
        if (direct)
            writeWords(pixels, width, target->words + start);
        else
            writeScanline(row[0], cinfo.out_color_space, width, pixels, target->words + start);
        outcome->pixelsWritten = start + width;
    }
    outcome->width = width;
    outcome->height = height;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    outcome->status = DecodeStatus::Decoded;
}

DecodeResult decodeResultOf(const JpegOutcome& outcome)
{
    if (outcome.status == DecodeStatus::Decoded)
        return decodedPicture(outcome.width, outcome.height, 24);
    switch (outcome.refusal) {
    case JpegRefusal::TooLarge:
        return TooLarge(outcome.width, outcome.height);
    case JpegRefusal::ColourSpace:
        return Refused(DecodeStatus::NotDecoded,
                       QStringLiteral("unsupported JPEG colour space %1").arg(outcome.colourSpace));
    default: {
        DecodeResult refusal =
            Refused(DecodeStatus::NotDecoded,
                    QStringLiteral("libjpeg: %1").arg(QString::fromUtf8(outcome.trap.message)));
        refusal.resourceFailure = outcome.trap.manager.msg_code == JERR_OUT_OF_MEMORY;
        return refusal;
    }
    }
}

// A failure part-way keeps the rows written before it.
DecodeResult toResult(const JpegOutcome& outcome)
{
    DecodeResult result = decodeResultOf(outcome);
    result.pixelsWritten = result.wordsWritten = outcome.pixelsWritten;
    return result;
}

} // namespace

DecodeResult decodeJpeg(const std::uint8_t* data, std::size_t size, const DecodeTarget& target)
{
    if (size == 0)
        return notDecodedBecause("empty file");
    JpegOutcome outcome{};
    runJpeg(data, size, &target, &outcome);
    return toResult(outcome);
}

namespace {

DecodeResult readOpenJpeg(InputFile& file, const DecodeTarget& target, ReaderMemory* memory)
{
    DecodeResult refusal;
    FileBytes bytes(file, memory);
    if (!bytes.readTo(bytes.fileSize(), refusal))
        return refusal;
    JpegOutcome outcome{};
    runJpeg(bytes.data(), bytes.size(), &target, &outcome);
    return toResult(outcome);
}

} // namespace

DecodeResult ReadJpeg(const QString& path, const DecodeTarget& target, ReaderMemory* memory)
{
    InputFile file(path);
    DecodeResult refusal;
    if (!openPicture(file, kMaxJpegFileSize, "JPEG", refusal))
        return refusal;
    return fromFile(file, readOpenJpeg(file, target, memory));
}

} // namespace tessarom
