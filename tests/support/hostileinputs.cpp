// SPDX-License-Identifier: MIT
#include "hostileinputs.h"

#include "picgen.h"
#include "pictures/picturebuffers.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace tessarom::hostile {

namespace {

using picgen::putU16;
using picgen::putU32;
using picgen::Rgba;

// Builds picture files in memory, most of them damaged or with altered headers, and pairs each
// with the outcome the decoder must give. A small sample picture is encoded by picgen, its bytes
// are patched, cut or extended, and the result is wrapped as a refused, decoded or size-only case.
// The lists for BMP, PNG and JPEG are built separately and then joined into one. Apart from these,
// inflatingPng makes a tiny picture whose image data inflates to roughly a requested size.
constexpr Rgba kTopLeft{200, 100, 50, 255};

picgen::Picture samplePicture()
{
    // The fill is half transparent, one corner is opaque and (4, 2) is fully transparent, so the
    // encoders get three different alpha values. Many cases expect the result to be 5 x 3 with
    // kTopLeft first, so a change here must be carried into them.
    picgen::Picture p(static_cast<int>(kSampleWidth), static_cast<int>(kSampleHeight),
                      {10, 20, 30, 128});
    p.set(0, 0, kTopLeft);
    p.set(4, 2, {255, 255, 255, 0});
    return p;
}

std::uint32_t opaqueWord(Rgba c)
{
    // Alpha is forced to 255 whatever the colour holds, since the expected pixels are opaque.
    return bgra(c.b, c.g, c.r, 255);
}

PictureCase refusedCase(std::string name, PictureFormat f, QByteArray bytes,
                        const char* reason = nullptr)
{
    // A null reason leaves the case with the status alone; the callers give text only where the
    // wording of the refusal matters too.
    PictureCase c{std::move(name), f, std::move(bytes), DecodeStatus::NotDecoded};
    c.reason = reason;
    return c;
}

PictureCase decodedCase(std::string name, PictureFormat f, QByteArray bytes, std::uint32_t w,
                        std::uint32_t h, std::uint16_t type = 24)
{
    // The default type of 24 also serves the PNG and JPEG cases; only the 1-bit BMP cases pass
    // another value.
    PictureCase c{std::move(name), f, std::move(bytes), DecodeStatus::Decoded, w, h, type};
    return c;
}

PictureCase withFirstPixel(PictureCase c, std::uint32_t pixel)
{
    c.checkFirstPixel = true;
    c.firstPixel = pixel;
    return c;
}

QByteArray bmp24WithSize(std::int32_t width, std::int32_t height)
{
    QByteArray b = picgen::bmp24(samplePicture());
    // Width and height sit at offsets 18 and 22 of a BMP. The casts keep the bit pattern, so -3 is
    // stored as 0xFFFFFFFD. The pixel data stays that of the sample, so a larger claim also leaves
    // the file too short.
    putU32(b, 18, static_cast<std::uint32_t>(width));
    putU32(b, 22, static_cast<std::uint32_t>(height));
    return b;
}

QByteArray monoBmp(int width, int height)
{
    // Each row is rounded up to whole bytes: 16 x 2 needs 4 bytes, and 10 x 10 needs 20.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>((width + 7) / 8 * height), 0xA5);
    return picgen::bmp1(width, height, rows, {0, 0, 0}, {255, 0, 0});
}

// Big-endian field of a PNG chunk; the chunk's CRC is not corrected.
void putBe32(QByteArray& b, int offset, std::uint32_t v)
{
    // The top byte goes first: 0x00000780 is stored as 00 00 07 80. The four bytes must already
    // exist, because they are overwritten and not appended.
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<char>(v >> (24 - 8 * i));
}

// CRC-32 of a chunk's type and data, as PNG stores it.
std::uint32_t crcOf(const QByteArray& b, int from, int length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (int i = from; i < from + length; ++i) {
        crc ^= static_cast<std::uint8_t>(b[i]);
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose IHDR says width x height, with a correct CRC so that only the size is wrong.
QByteArray pngWithSize(std::uint32_t width, std::uint32_t height)
{
    QByteArray b = picgen::pngFile(samplePicture(), {picgen::PngColour::Rgb, 8, false, false});
    putBe32(b, 16, width);
    putBe32(b, 20, height);
    // The 8-byte signature and the 4-byte length come before the chunk type at 12. Type and data
    // take 4 + 13 = 17 bytes, which puts the CRC at 29. It must be computed after both sizes are
    // written.
    putBe32(b, 29, crcOf(b, 12, 17));
    return b;
}

QByteArray pngWithHeaderByte(int offset, char value)
{
    QByteArray b = picgen::pngFile(samplePicture(), {picgen::PngColour::Rgb, 8, false, false});
    // The offset has to lie in the header data, 16 to 28, for the new CRC to cover the change. The
    // decoder then meets the bad value itself and not a checksum error.
    b[offset] = value;
    putBe32(b, 29, crcOf(b, 12, 17));
    return b;
}

// A chunk with its length and CRC, to insert into a PNG.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray c(4, '\0');
    // The length counts the data alone, while the CRC covers type and data but not the length.
    // With 5 bytes of data the chunk is 17 bytes long and the CRC runs over 9 of them, from offset
    // 4.
    putBe32(c, 0, static_cast<std::uint32_t>(data.size()));
    c += QByteArray(type, 4) + data;
    const std::uint32_t crc = crcOf(c, 4, static_cast<int>(data.size()) + 4);
    c += QByteArray(4, '\0');
    putBe32(c, static_cast<int>(c.size()) - 4, crc);
    return c;
}

// Compressed text chunks, one of them with data that is not zlib at all, after the header.
QByteArray pngWithTextChunks()
{
    QByteArray b = picgen::pngFile(samplePicture(), {picgen::PngColour::Rgb, 8, false, false});
    const QByteArray zeros =
        qCompress(QByteArray(1 << 20, '\0')).mid(4); // zlib stream without Qt's size prefix
    QByteArray chunks;
    // The two zero bytes are the end of the keyword and compression method 0, after which the zlib
    // stream starts.
    for (int i = 0; i < 3; ++i)
        chunks += pngChunk("zTXt", QByteArrayLiteral("Comment") + QByteArray(2, '\0') + zeros);
    chunks += pngChunk("zTXt",
                       QByteArrayLiteral("Broken") + QByteArray(2, '\0') + QByteArray(64, '\x5A'));
    // The 1 marks the text as compressed. The three zeros after it are the compression method and
    // the ends of an empty language tag and an empty translated keyword.
    chunks += pngChunk("iTXt", QByteArrayLiteral("Title") + QByteArray(1, '\0') +
                                   QByteArray(1, '\1') + QByteArray(3, '\0') + zeros);
    // 33 is the first byte after the header chunk: 8 for the signature, then 4 + 4 + 13 + 4.
    b.insert(33, chunks);
    return b;
}

// A chunk whose length claims 1.7 GB, of which the file holds a few bytes: found by fuzz_png,
// libpng allocated the claimed length for eXIf (and pCAL, sCAL) before reading it.
QByteArray pngWithHugeChunk(const char* type)
{
    QByteArray b = picgen::pngFile(samplePicture(), {picgen::PngColour::Rgb, 8, false, false});
    QByteArray chunk(4, '\0');
    // The value is below 2^31, so it is a length PNG permits, and the refusal has to come from the
    // data that is not there.
    putBe32(chunk, 0, 0x66AB5100u);
    chunk += QByteArray(type, 4) + QByteArray(16, 'x');
    b.insert(33, chunk);
    return b;
}

// Gives the index of the 0xFF byte of the first match, or -1 when the pair does not occur. It
// compares bytes and does not step from segment to segment.
int findMarker(const QByteArray& b, unsigned char second)
{
    for (int i = 0; i + 1 < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == 0xFF &&
            static_cast<unsigned char>(b[i + 1]) == second)
            return i;
    return -1;
}

// A JPEG whose frame header (baseline or progressive) says width x height.
QByteArray jpegWithSize(std::uint16_t width, std::uint16_t height)
{
    QByteArray b = picgen::jpegFile(samplePicture(), {picgen::JpegColour::Rgb, 90, false});
    const int sof = findMarker(b, 0xC0);
    // After the marker come two length bytes and one precision byte, so the height starts at +5,
    // ahead of the width at +7. A width of 1921 is written as 07 81.
    b[sof + 5] = static_cast<char>(height >> 8);
    b[sof + 6] = static_cast<char>(height);
    b[sof + 7] = static_cast<char>(width >> 8);
    b[sof + 8] = static_cast<char>(width);
    return b;
}

// A progressive JPEG with its shortest scan repeated until the file has `scans` scans. Every
// scan walks the whole picture again; libjpeg only warns about the repeated progression.
QByteArray jpegWithScans(int scans)
{
    const QByteArray b = picgen::jpegFile(samplePicture(), {picgen::JpegColour::Rgb, 90, true});
    std::vector<std::pair<int, int>> segments; // [SOS, next marker)
    for (int i = 0; i + 1 < b.size(); ++i) {
        if (static_cast<unsigned char>(b[i]) != 0xFF ||
            static_cast<unsigned char>(b[i + 1]) != 0xDA)
            continue;
        // The segment length includes its own two bytes but not the marker, so this lands on the
        // first byte of entropy-coded data.
        int end =
            i + 2 +
            ((static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]));
        for (; end + 1 < b.size(); ++end) {
            const auto next = static_cast<unsigned char>(b[end + 1]);
            // Inside entropy-coded data 0xFF 0x00 is a stuffed byte and 0xD0 to 0xD7 are restart
            // markers. Neither ends the scan; stopping there would copy only part of it.
            if (static_cast<unsigned char>(b[end]) == 0xFF && next != 0x00 &&
                (next < 0xD0 || next > 0xD7))
                break;
        }
        segments.emplace_back(i, end);
    }
    // Relies on the encoder having written at least one scan. The strict comparison below keeps
    // the earliest of equally short scans.
    auto shortest = segments.front();
    for (const auto& s : segments)
        if (s.second - s.first < shortest.second - shortest.first)
            shortest = s;
    const QByteArray scan = b.mid(shortest.first, shortest.second - shortest.first);
    // The end marker is taken off, the copies are added, and the marker is put back last, so that
    // the extra scans are still part of the picture.
    QByteArray out = b.left(b.size() - 2);
    // Counting starts at the scans already present, so a file with 10 of them gets 490 copies to
    // reach 500. A file that already has enough is left as it was.
    for (int k = static_cast<int>(segments.size()); k < scans; ++k)
        out += scan;
    return out + b.right(2);
}

} // namespace

std::vector<PictureCase> bmpCases()
{
    const auto F = PictureFormat::Bmp;
    const QByteArray good = picgen::bmp24(samplePicture());
    std::vector<PictureCase> c;
    c.push_back(withFirstPixel(decodedCase("valid_24bit", F, good, 5, 3), opaqueWord(kTopLeft)));
    c.push_back(withFirstPixel(
        decodedCase("valid_24bit_top_down", F, picgen::bmp24(samplePicture(), true), 5, 3),
        opaqueWord(kTopLeft)));
    c.push_back(decodedCase("valid_1bit", F, monoBmp(16, 2), 16, 2, 1));
    {
        // For these bit counts the size is expected to be reported although no pixels are decoded.
        PictureCase s{"8bit_size_only",       F, picgen::bmpOfBitCount(4, 4, 8),
                      DecodeStatus::SizeOnly, 4, 4};
        c.push_back(s);
        PictureCase t{"32bit_size_only",      F, picgen::bmpOfBitCount(4, 4, 32),
                      DecodeStatus::SizeOnly, 4, 4};
        c.push_back(t);
    }
    c.push_back(refusedCase("empty_file", F, QByteArray()));
    c.push_back(refusedCase("shorter_than_headers", F, good.left(20)));
    // The bit count takes bytes 28 and 29, so a file of 29 bytes holds only half of it.
    c.push_back(refusedCase("ends_inside_bit_count", F, good.left(29)));
    {
        QByteArray b = good;
        putU32(b, 10, static_cast<std::uint32_t>(b.size() + 1));
        c.push_back(refusedCase("pixel_offset_past_end", F, b, "offset"));
        putU32(b, 10, 0xFFFFFFFFu);
        c.push_back(refusedCase("pixel_offset_4GiB", F, b, "offset"));
        putU32(b, 10, 14); // the rows then overlap the headers, inside the file
        c.push_back(decodedCase("pixel_offset_inside_headers", F, b, 5, 3));
        // Three rows of 16 bytes fit in the file even when read from its start, so this decodes,
        // with header bytes as pixels.
        putU32(b, 10, 0);
        c.push_back(decodedCase("pixel_offset_zero", F, b, 5, 3));
    }
    c.push_back(refusedCase("width_zero", F, bmp24WithSize(0, 3), "width"));
    c.push_back(refusedCase("width_negative", F, bmp24WithSize(-5, 3), "width"));
    c.push_back(refusedCase("width_int_min", F, bmp24WithSize(INT_MIN, 3), "width"));
    c.push_back(decodedCase("height_zero", F, bmp24WithSize(5, 0), 5, 0));
    // The sample's rows are stored bottom row first. A negative height makes the first stored row
    // the top one, so the expected pixel is the fill colour and not kTopLeft.
    c.push_back(
        withFirstPixel(decodedCase("height_negative_top_down", F, bmp24WithSize(5, -3), 5, 3),
                       bgra(30, 20, 10, 255)));
    // INT_MIN has no positive counterpart in 32 bits, so its absolute value needs a wider type.
    c.push_back(refusedCase("height_int_min", F, bmp24WithSize(5, INT_MIN), "larger"));
    c.push_back(refusedCase("height_int_max", F, bmp24WithSize(5, INT_MAX), "larger"));
    // 65536 x 65537 is 2^32 + 65536, which wraps to 65536 in 32 bits. That would look smaller than
    // a 1920 x 1080 frame.
    c.push_back(
        refusedCase("size_product_wraps_32_bits", F, bmp24WithSize(65536, 65537), "larger"));
    c.push_back(refusedCase("size_int_max_squared", F, bmp24WithSize(INT_MAX, INT_MAX), "larger"));
    c.push_back(refusedCase("one_row_more_than_frame", F, bmp24WithSize(1920, 1081), "larger"));
    c.push_back(refusedCase("one_column_more_than_frame", F, bmp24WithSize(1921, 1080), "larger"));
    // This size is the largest that fits the frame, so the check on size passes and the missing
    // rows must cause the refusal.
    c.push_back(refusedCase("claims_frame_has_few_rows", F, bmp24WithSize(1920, 1080), "shorter"));
    // A row has 5 x 3 = 15 bytes and one of padding. Dropping the last byte of the file loses only
    // padding; dropping two, as in the next case, loses a colour byte.
    c.push_back(decodedCase("last_row_without_padding", F, good.left(good.size() - 1), 5, 3));
    c.push_back(refusedCase("pixel_data_one_byte_short", F, good.left(good.size() - 2), "shorter"));
    c.push_back(refusedCase("pixel_data_missing", F, good.left(54), "shorter"));
    {
        QByteArray b = monoBmp(16, 2);
        // A palette of two 4-byte entries takes 8 bytes, more than the 6 in front of this pixel
        // offset. An offset of 0 leaves no room at all.
        putU32(b, 10, 6);
        c.push_back(refusedCase("palette_before_file_start", F, b, "palette"));
        putU32(b, 10, 0);
        c.push_back(refusedCase("palette_at_negative_offset", F, b, "palette"));
        QByteArray s = monoBmp(16, 2);
        // A 16-pixel row has 2 bytes of pixels and 2 of padding, so cutting 3 bytes removes one
        // byte of real pixels.
        c.push_back(refusedCase("1bit_pixel_data_short", F, s.left(s.size() - 3), "shorter"));
    }
    for (int w : {1, 7, 9, 12, 15})
        c.push_back(
            refusedCase("1bit_width_" + std::to_string(w), F, monoBmp(w, 2), "multiple of 8"));
    // The formats document's example of a width that is refused.
    c.push_back(refusedCase("1bit_10_by_10", F, monoBmp(10, 10), "multiple of 8"));
    {
        QByteArray b = monoBmp(16, 2);
        putU32(b, 22, static_cast<std::uint32_t>(-2));
        c.push_back(decodedCase("1bit_top_down", F, b, 16, 2, 1));
    }
    return c;
}

std::vector<PictureCase> pngCases()
{
    const auto F = PictureFormat::Png;
    using picgen::PngColour;
    std::vector<PictureCase> c;
    const auto png = [](PngColour colour, int depth, bool trns = false, bool interlaced = false) {
        return picgen::pngFile(samplePicture(), {colour, depth, trns, interlaced});
    };
    for (int depth : {1, 2, 4, 8, 16})
        c.push_back(
            refusedCase("grey_" + std::to_string(depth), F, png(PngColour::Grey, depth), "grey"));
    for (int depth : {8, 16})
        c.push_back(refusedCase("grey_alpha_" + std::to_string(depth), F,
                                png(PngColour::GreyAlpha, depth), "grey"));
    for (int depth : {1, 2, 4, 8}) {
        // Palettes of fewer than 4 entries keep only the nearest colours; 1- and 2-bit rows are not
        // checked.
        PictureCase plain = decodedCase("palette_" + std::to_string(depth), F,
                                        png(PngColour::Palette, depth), 5, 3);
        PictureCase trns = decodedCase("palette_trns_" + std::to_string(depth), F,
                                       png(PngColour::Palette, depth, true), 5, 3);
        if (depth >= 4) {
            plain = withFirstPixel(plain, opaqueWord(kTopLeft));
            trns = withFirstPixel(trns, opaqueWord(kTopLeft));
        }
        c.push_back(plain);
        c.push_back(trns);
    }
    // Samples of 16 bits must come out as the same 8-bit colour, so both depths share one expected
    // pixel.
    for (int depth : {8, 16}) {
        const std::string d = std::to_string(depth);
        c.push_back(withFirstPixel(decodedCase("rgb_" + d, F, png(PngColour::Rgb, depth), 5, 3),
                                   opaqueWord(kTopLeft)));
        c.push_back(withFirstPixel(decodedCase("rgba_" + d, F, png(PngColour::Rgba, depth), 5, 3),
                                   opaqueWord(kTopLeft)));
    }
    c.push_back(withFirstPixel(
        decodedCase("rgba_interlaced", F, png(PngColour::Rgba, 8, false, true), 5, 3),
        opaqueWord(kTopLeft)));
    const QByteArray good = png(PngColour::Rgb, 8);
    c.push_back(refusedCase("empty_file", F, QByteArray()));
    c.push_back(refusedCase("signature_only", F, good.left(8)));
    c.push_back(refusedCase("four_bytes", F, good.left(4)));
    c.push_back(refusedCase("ends_inside_header_chunk", F, good.left(20)));
    c.push_back(refusedCase("ends_after_header_chunk", F, good.left(33)));
    // The cut leaves the header, the next chunk's length and type, and 4 bytes of its data.
    c.push_back(refusedCase("ends_inside_image_data", F, good.left(33 + 8 + 4)));
    // Only the stream's check value and what follows are missing: the rows are whole.
    c.push_back(
        withFirstPixel(decodedCase("ends_after_the_last_row", F, good.left(good.size() - 20), 5, 3),
                       opaqueWord(kTopLeft)));
    // The rows are complete before the end chunk would come: nothing after them is read.
    c.push_back(
        withFirstPixel(decodedCase("without_end_chunk", F, good.left(good.size() - 12), 5, 3),
                       opaqueWord(kTopLeft)));
    {
        QByteArray b = good;
        b[8 + 4] = 'X'; // first chunk no longer IHDR
        c.push_back(refusedCase("first_chunk_not_header", F, b));
        b = good;
        // Byte 29 is the first of the header's CRC; flipping its bits leaves the header itself
        // intact.
        b[29] = static_cast<char>(b[29] ^ 0xFF);
        c.push_back(refusedCase("header_crc_wrong", F, b));
        b = good;
        const qsizetype idat = b.indexOf("IDAT");
        // The data begins 4 bytes after the match, and 2 more skip the zlib header, so the damage
        // falls on the compressed data.
        for (qsizetype i = idat + 6; i < idat + 14 && i < b.size(); ++i)
            b[i] = static_cast<char>(0x5A);
        c.push_back(refusedCase("image_data_corrupt", F, b));
        b = good;
        b[0] = 'Q';
        c.push_back(refusedCase("signature_wrong", F, b, "not a PNG"));
    }
    {
        // Damage after the last row refuses the file however far after the rows it sits: the
        // chunks up to the end chunk are checked, only a file cut short keeps its rows.
        const qsizetype end = good.size() - 12;
        // The lower-case first letter marks the chunk as ancillary, so a decoder that does not
        // know it may skip it.
        const QByteArray far = pngChunk("prIv", QByteArray(100 * 1024, '\x11'));
        QByteArray b = good;
        b[b.size() - 1] = static_cast<char>(b[b.size() - 1] ^ 0x01);
        c.push_back(refusedCase("end_chunk_crc_wrong", F, b, "CRC"));
        // The CRC damaged just above is kept in b; the private chunk only moves it further from
        // the rows.
        b.insert(end, far);
        c.push_back(refusedCase("end_chunk_crc_wrong_100_kib_after_the_rows", F, b, "CRC"));
        b = good;
        b.insert(end, far);
        c.push_back(withFirstPixel(decodedCase("private_chunk_after_the_rows", F, b, 5, 3),
                                   opaqueWord(kTopLeft)));
        c.push_back(withFirstPixel(
            decodedCase("ends_inside_a_chunk_after_the_rows", F, b.left(end + 50 * 1024), 5, 3),
            opaqueWord(kTopLeft)));
        // The chunk's data starts at end + 8, so this byte lies within its 100 KiB. The stored CRC
        // still belongs to the old byte.
        b[end + 8 + 60 * 1024] = '\x12';
        c.push_back(refusedCase("private_chunk_crc_wrong_after_the_rows", F, b, "CRC"));
        b = good;
        b.insert(end, pngChunk("tEXt", QByteArrayLiteral("Comment\0hello")));
        // The data starts at end + 8, so this turns the third letter of the keyword into X and
        // leaves the chunk type alone.
        b[end + 10] = 'X';
        c.push_back(refusedCase("text_chunk_crc_wrong_after_the_rows", F, b, "CRC"));
        b = good;
        b.insert(end, far);
        // Inserted at the same place, this chunk ends up ahead of the private one. pngChunk gives
        // it a matching CRC, so only its type is wrong.
        b.insert(end, pngChunk("t\x01Xt", QByteArrayLiteral("Comment\0hello")));
        c.push_back(refusedCase("chunk_type_not_letters_after_the_rows", F, b));
        b = good;
        b.insert(end, far);
        // Sets the top byte of the length, turning 0x00019000 into 0x80019000, beyond the 2^31 - 1
        // that PNG allows.
        b[end] = '\x80';
        c.push_back(refusedCase("chunk_length_over_2_31_after_the_rows", F, b));
    }
    // Skipped unread: inflating them cost seconds per megabyte of hostile file.
    c.push_back(withFirstPixel(decodedCase("compressed_text_chunks", F, pngWithTextChunks(), 5, 3),
                               opaqueWord(kTopLeft)));
    for (const char* type : {"eXIf", "pCAL", "sCAL", "zTXt"})
        c.push_back(
            refusedCase(std::string("chunk_claims_1_7_GB_") + type, F, pngWithHugeChunk(type)));
    c.push_back(refusedCase("width_zero", F, pngWithSize(0, 3)));
    c.push_back(refusedCase("size_2_31", F, pngWithSize(0x7FFFFFFFu, 0x7FFFFFFFu)));
    c.push_back(refusedCase("size_product_wraps_32_bits", F, pngWithSize(65536, 65537), "larger"));
    c.push_back(refusedCase("one_column_more_than_frame", F, pngWithSize(1921, 1080), "larger"));
    // Five by 300 fits the frame, but the image data holds only the sample's three rows.
    c.push_back(refusedCase("claims_more_rows_than_stored", F, pngWithSize(5, 300)));
    // Offsets 24, 25 and 28 are the bit depth, colour type and interlace method. The header's CRC
    // is made to match each change.
    c.push_back(refusedCase("bit_depth_3", F, pngWithHeaderByte(24, 3)));
    c.push_back(refusedCase("colour_type_5", F, pngWithHeaderByte(25, 5)));
    c.push_back(refusedCase("interlace_method_7", F, pngWithHeaderByte(28, 7)));
    return c;
}

std::vector<PictureCase> jpegCases()
{
    const auto F = PictureFormat::Jpeg;
    using picgen::JpegColour;
    std::vector<PictureCase> c;
    const auto jpeg = [](JpegColour colour, bool progressive) {
        return picgen::jpegFile(samplePicture(), {colour, 90, progressive});
    };
    // JPEG is lossy, so these cases check the size and leave the first pixel unchecked.
    c.push_back(decodedCase("rgb_baseline", F, jpeg(JpegColour::Rgb, false), 5, 3));
    c.push_back(decodedCase("rgb_progressive", F, jpeg(JpegColour::Rgb, true), 5, 3));
    c.push_back(decodedCase("grey", F, jpeg(JpegColour::Grey, false), 5, 3));
    c.push_back(decodedCase("grey_progressive", F, jpeg(JpegColour::Grey, true), 5, 3));
    c.push_back(decodedCase("cmyk", F, jpeg(JpegColour::Cmyk, false), 5, 3));
    c.push_back(decodedCase("cmyk_progressive", F, jpeg(JpegColour::Cmyk, true), 5, 3));
    const QByteArray good = jpeg(JpegColour::Rgb, false);
    c.push_back(refusedCase("empty_file", F, QByteArray()));
    c.push_back(refusedCase("start_marker_only", F, good.left(2)));
    c.push_back(refusedCase("ends_inside_tables", F, good.left(40)));
    c.push_back(refusedCase("ends_before_scan", F, good.left(findMarker(good, 0xDA))));
    {
        QByteArray b = good;
        b[0] = 0;
        c.push_back(refusedCase("not_a_jpeg", F, b));
        b = good;
        const int sof = findMarker(b, 0xC0);
        b[sof + 9] = 7; // seven components
        c.push_back(refusedCase("component_count_7", F, b));
    }
    // Entropy data cut short or damaged: libjpeg pads and warns, the picture keeps its size.
    c.push_back(decodedCase("ends_inside_scan", F, good.left(good.size() - 8), 5, 3));
    // A hostile file of thousands of repeated scans keeps libjpeg busy for minutes.
    c.push_back(decodedCase("progressive_500_scans", F, jpegWithScans(500), 5, 3));
    // Together with the case above this pins the limit: 500 scans decode and 501 do not.
    c.push_back(refusedCase("progressive_501_scans", F, jpegWithScans(501), "scans"));
    c.push_back(refusedCase("height_zero", F, jpegWithSize(5, 0)));
    c.push_back(refusedCase("size_65535_squared", F,
                            jpegWithSize(65535, 65535))); // beyond libjpeg's own limit
    // 65500 is the largest side libjpeg accepts, so here the refusal must come from the comparison
    // with the frame.
    c.push_back(refusedCase("size_65500_squared", F, jpegWithSize(65500, 65500), "larger"));
    {
        // Every row decoded, then damage libjpeg stops at before the end marker: a marker it
        // does not know, or a second frame header. The file is damaged, rows or not.
        QByteArray b = good.left(good.size() - 2);
        b.append("\xFF\xF3\xFF\xD9", 4);
        c.push_back(refusedCase("unknown_marker_after_last_row", F, b, "libjpeg"));
        QByteArray cmyk = jpeg(JpegColour::Cmyk, false);
        cmyk.chop(2);
        cmyk.append("\xFF\xF3\xFF\xD9", 4);
        c.push_back(refusedCase("cmyk_unknown_marker_after_last_row", F, cmyk, "libjpeg"));
        const int sof = findMarker(good, 0xC0);
        const int sofLength = (static_cast<std::uint8_t>(good[sof + 2]) << 8) |
                              static_cast<std::uint8_t>(good[sof + 3]);
        QByteArray twoFrames = good.left(good.size() - 2);
        // The segment length leaves out the marker, hence the 2 added to copy the whole frame
        // header. It goes in before a new end marker.
        twoFrames.append(good.mid(sof, 2 + sofLength));
        twoFrames.append("\xFF\xD9", 2);
        c.push_back(
            refusedCase("second_frame_header_after_last_scan", F, twoFrames, "two SOF markers"));
    }
    c.push_back(refusedCase("one_column_more_than_frame", F, jpegWithSize(1921, 1080), "larger"));
    return c;
}

std::vector<PictureCase> everyPictureCase()
{
    std::vector<PictureCase> all = bmpCases();
    // The order is BMP, PNG, JPEG. Names such as empty_file occur in all three lists, so a case is
    // identified by its format and name together.
    for (auto* more : {&pngCases, &jpegCases})
        for (PictureCase& c : (*more)())
            all.push_back(std::move(c));
    return all;
}

namespace {

void appendU32(QByteArray& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(static_cast<char>(v >> shift));
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendU32(png, static_cast<std::uint32_t>(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    // The CRC is taken over type and data joined in one buffer; the length written before them is
    // not part of it.
    appendU32(png,
              static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                               static_cast<uInt>(body.size()))));
}

// Deflates 1 MiB of zeros with a sync flush, so the output ends on a byte boundary.
QByteArray deflateZeros(z_stream& z, int flush)
{
    static const QByteArray zeros(1 << 20, '\0');
    // A MiB of zeros deflates to a small fraction of these 64 KiB, so one call to deflate is
    // enough and no loop is needed.
    QByteArray out(1 << 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    // Finishing adds no input; that call only writes the closing block and the check value.
    z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - static_cast<qsizetype>(z.avail_out));
    return out;
}

} // namespace

QByteArray inflatingPng(std::uint64_t inflated)
{
    // Rounds down to whole MiB but never below one: 5,000,000 gives 4, and 0 gives 1.
    const std::uint64_t mebibytes = std::max<std::uint64_t>(1, inflated >> 20);
    z_stream z{};
    deflateInit(&z, 9);
    // The first block also carries the zlib header and starts with an empty window, so it cannot
    // serve as the repeated part. The order of the two calls matters.
    QByteArray stream = deflateZeros(z, Z_SYNC_FLUSH);
    // Once the window holds zeros, the next MiB of zeros compresses to the same bytes every
    // time: repeating them makes a stream of any length without deflating it all.
    const QByteArray repeat = deflateZeros(z, Z_SYNC_FLUSH);
    // Starts at 1 because the first MiB is already in the stream; for 3 MiB, two repeats are
    // added.
    for (std::uint64_t i = 1; i < mebibytes; ++i)
        stream += repeat;
    z.adler = 1; // the check value is never reached; any will do
    stream += deflateZeros(z, Z_FINISH);
    deflateEnd(&z);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    // The header claims 1 x 1, whose single row takes 4 bytes: a filter byte and three colour
    // bytes. Everything beyond that in the image data is surplus.
    appendU32(header, 1);
    appendU32(header, 1);
    // The length is given explicitly because the zero bytes would otherwise end the string early.
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, not interlaced
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", stream);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace tessarom::hostile
