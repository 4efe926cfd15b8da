// SPDX-License-Identifier: MIT
#include "flash/flashimage.h"
#include "flash/imageforms.h"
#include "flash/intelhex.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include <zlib.h>

using namespace tessarom;

namespace {

// Encodes known bytes as Intel HEX, S-records and a C array and checks the text. For the first
// two, small readers turn the text back into an address-to-byte map, verifying checksums on the
// way, and expectPlaced compares that map with the input. The input comes from Bytes, where byte i
// is i * 7 + 3 modulo 256; 7 is odd, so 256 neighbouring bytes all differ and a shifted record
// shows. Further tests cover the 4 GiB limit, C symbol names, and the binary form's CRC-32 against
// zlib's.
std::vector<std::uint8_t> Bytes(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// The position counts characters, not bytes, so callers step by 2. Text that is not hex reads as 0
// instead of failing; the checksum and size checks in the readers have to notice it.
std::uint8_t hexByte(const QByteArray& text, qsizetype at)
{
    return static_cast<std::uint8_t>(text.mid(at, 2).toUInt(nullptr, 16));
}

// Reads Intel HEX back as its reader would: address -> byte, every checksum verified, and
// no data record crossing a 64 KiB boundary.
std::map<std::uint64_t, std::uint8_t> readIntelHex(const QByteArray& text)
{
    // Sorted by address, which expectPlaced relies on. An address written twice keeps one entry,
    // so the map then comes out smaller than the input.
    std::map<std::uint64_t, std::uint8_t> bytes;
    std::uint64_t upper = 0;
    bool upperSeen = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_EQ(line[0], ':');
        std::uint8_t sum = 0;
        for (qsizetype i = 1; i + 1 < line.size(); i += 2)
            sum = static_cast<std::uint8_t>(sum + hexByte(line, i));
        EXPECT_EQ(sum, 0) << line.toStdString();
        const int length = hexByte(line, 1);
        // The shift binds tighter than the |, so this is high byte, then low byte.
        const std::uint64_t low =
            static_cast<std::uint64_t>(hexByte(line, 3) << 8 | hexByte(line, 5));
        const int type = hexByte(line, 7);
        if (type == 4) {
            // Widened to 64 bits before the shift by 16, which would overflow an int for segments
            // from 0x8000 up. Bytes 0x90 0x00 give 0x90000000.
            upper = static_cast<std::uint64_t>(hexByte(line, 9) << 8 | hexByte(line, 11)) << 16;
            upperSeen = true;
        } else if (type == 0) {
            EXPECT_TRUE(upperSeen) << "a data record before the first address record";
            // A record at offset 0xFFF8 may hold at most 8 bytes; the ninth belongs to the next 64
            // KiB and needs a new address record first.
            EXPECT_LE(low + static_cast<std::uint64_t>(length), 0x10000u) << line.toStdString();
            for (int i = 0; i < length; ++i)
                bytes[upper + low + static_cast<std::uint64_t>(i)] = hexByte(line, 9 + 2 * i);
        }
    }
    return bytes;
}

// Reads S-records back: the types met in order, and address -> byte; every count and
// checksum verified.
std::map<std::uint64_t, std::uint8_t> readSrec(const QByteArray& text, QByteArray* types,
                                               QByteArray* header, std::uint64_t* start)
{
    std::map<std::uint64_t, std::uint8_t> bytes;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_EQ(line[0], 'S');
        const char type = line[1];
        *types += type;
        // Counts the address, data and checksum bytes, but not itself. The line is therefore 4
        // characters (S, type, count) plus two for each counted byte.
        const int count = hexByte(line, 2);
        EXPECT_EQ(line.size(), 4 + 2 * count) << line.toStdString();
        std::uint8_t sum = 0;
        for (qsizetype i = 2; i + 1 < line.size(); i += 2)
            sum = static_cast<std::uint8_t>(sum + hexByte(line, i));
        // The checksum is the ones' complement of the sum before it, so the total is 0xFF here,
        // not 0 as in Intel HEX.
        EXPECT_EQ(sum, 0xFF) << line.toStdString();
        // The type fixes the address width: 2 bytes for S0, S1 and S9, 3 for S2 and S8, 4 for S3
        // and S7.
        const int addressBytes = type == '0' || type == '1' || type == '9' ? 2
                                 : type == '2' || type == '8'              ? 3
                                                                           : 4;
        std::uint64_t address = 0;
        for (int i = 0; i < addressBytes; ++i)
            address = address << 8 | hexByte(line, 4 + 2 * i);
        // The 1 is the checksum: a count of 8 with a 3-byte address leaves 4 data bytes.
        const int dataBytes = count - addressBytes - 1;
        const qsizetype data = 4 + 2 * addressBytes;
        if (type == '0') {
            for (int i = 0; i < dataBytes; ++i)
                *header += static_cast<char>(hexByte(line, data + 2 * i));
        } else if (type >= '1' && type <= '3') {
            EXPECT_LE(dataBytes, 16);
            for (int i = 0; i < dataBytes; ++i)
                bytes[address + static_cast<std::uint64_t>(i)] = hexByte(line, data + 2 * i);
        } else {
            *start = address;
        }
    }
    return bytes;
}

// Requires the map to hold exactly the input, without holes, from base on. The size is compared
// first, and the addresses must then rise by one, which keeps the index into bytes in range. A
// failed ASSERT leaves this helper only; the calling test goes on.
void expectPlaced(const std::map<std::uint64_t, std::uint8_t>& read,
                  const std::vector<std::uint8_t>& bytes, std::uint64_t base)
{
    ASSERT_EQ(read.size(), bytes.size());
    // 64 bits wide, so stepping past 0xFFFFFFFF after the last byte does not wrap to 0.
    std::uint64_t at = base;
    for (const auto& [address, value] : read) {
        ASSERT_EQ(address, at);
        ASSERT_EQ(value, bytes[address - base]) << "at " << address;
        ++at;
    }
}

} // namespace

// Bases on and off 16-byte and 64 KiB boundaries, up to the end of the address space.
TEST(IntelHexBase, EveryByteLandsAtItsAddress)
{
    // The base 0xFFFF with 3 bytes puts one byte before the 64 KiB boundary and two after it.
    // 0xFFFFFFF0 with 16 ends on the last 32-bit address. Size 0 must give no data at all, only a
    // proper end.
    struct Case
    {
        std::uint32_t base;
        std::size_t size;
    } const cases[] = {
        {0, 0x20010},       {0x90000000, 0x20010}, {0x9000FFF8, 40},      {0x0000FFFF, 3},
        {0x12345, 0x10000}, {0xFFFFFFF0, 16},      {0xFFFF0000 - 5, 100}, {0x10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " size " << c.size);
        const std::vector<std::uint8_t> bytes = Bytes(c.size);
        const QByteArray text = encodeIntelHex(bytes.data(), bytes.size(), c.base);
        expectPlaced(readIntelHex(text), bytes, c.base);
        EXPECT_TRUE(text.endsWith(":00000001FF\n"));
        if (c.size > 0) {
            EXPECT_TRUE(text.startsWith(":02000004")) << "the first record places the image";
        }
    }
}

// Base 0 keeps the records the image has always had.
TEST(IntelHexBase, BaseZeroIsTheFormerOutput)
{
    const std::vector<std::uint8_t> bytes = Bytes(0x10010);
    const QByteArray text = encodeIntelHex(bytes.data(), bytes.size());
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_EQ(lines[0], ":020000040000FA");
    EXPECT_EQ(lines[4097], ":020000040001F9");
    EXPECT_EQ(lines.size(), 1 + 4096 + 1 + 1 + 1 + 1); // records, end, and the last newline
}

TEST(Srec, RecordsTypesAndTermination)
{
    // The last address decides the width: 0xFFFFF0 with 16 bytes ends at 0xFFFFFF and fits 24
    // bits, one byte more needs 32. A request of 0 leaves the choice open and gives 24 even where
    // 16 would do. Expected bits of 0 mean that the range does not fit, and the two type letters
    // are then unused.
    struct Case
    {
        std::uint32_t base;
        std::size_t size;
        int requested;
        int bits;
        char data;
        char end;
    } const cases[] = {
        {0, 0x10000, 0, 24, '2', '8'},      {0, 0x10000, 16, 16, '1', '9'},
        {0, 0x10001, 16, 0, 0, 0},          {0xFFFFF0, 16, 0, 24, '2', '8'},
        {0xFFFFF0, 17, 0, 32, '3', '7'},    {0x90000000, 0x12345, 0, 32, '3', '7'},
        {0x100, 0x10000, 32, 32, '3', '7'}, {0xFFFFFFF0, 16, 0, 32, '3', '7'},
        {0xFFFFFFF0, 17, 0, 0, 0, 0},       {0, 0x10000, 24, 24, '2', '8'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "base " << c.base << " size " << c.size << " bits " << c.requested);
        const int bits = srecAddressBits(c.base, c.size, c.requested);
        ASSERT_EQ(bits, c.bits);
        if (bits == 0)
            continue;
        const std::vector<std::uint8_t> bytes = Bytes(c.size);
        QByteArray types;
        QByteArray header;
        // No 32-bit base equals this value, so a missing termination record shows up in the
        // comparison below.
        std::uint64_t start = ~0ull;
        const auto read = readSrec(encodeSrec(bytes.data(), bytes.size(), c.base, bits, "tool 1"),
                                   &types, &header, &start);
        expectPlaced(read, bytes, c.base);
        EXPECT_EQ(header, QByteArray("tool 1"));
        EXPECT_EQ(start, c.base);
        // One header, one data record for every 16 bytes begun, one termination. For 0x12345 bytes
        // that is (74565 + 15) / 16 = 4661 data records.
        const QByteArray expected =
            '0' + QByteArray(static_cast<qsizetype>((c.size + 15) / 16), c.data) + c.end;
        EXPECT_EQ(types, expected);
    }
}

// The other two checksums: the header sums to 04 + 41 = 0x45, leaving 0xBA, and the end record to
// 04 + 12 + 34 + 56 = 0xA0, leaving 0x5F.
TEST(Srec, OneRecordAsPrinted)
{
    const std::uint8_t data[] = {0x00, 0x01, 0x02, 0x03};
    // S2, count 8 (3 address bytes, 4 data, 1 checksum); sum 0x08+0x12+0x34+0x56+6 = 0xAA,
    // checksum 0x55.
    EXPECT_EQ(encodeSrec(data, 4, 0x123456, 24, "A"),
              QByteArray("S004000041BA\nS2081234560001020355\nS8041234565F\n"));
}

TEST(FitsAddressSpace, UpToFourGiB)
{
    // Base plus size may reach 0x100000000 but not pass it, and the base itself must lie below it
    // even for size 0. The last case would wrap to 0x7FFFFF in 32-bit arithmetic and seem to fit.
    EXPECT_TRUE(fitsAddressSpace(0, 0x800000));
    EXPECT_TRUE(fitsAddressSpace(0xFFFF0000, 0x10000));
    EXPECT_FALSE(fitsAddressSpace(0xFFFF0001, 0x10000));
    EXPECT_FALSE(fitsAddressSpace(0x100000000ull, 0));
    EXPECT_FALSE(fitsAddressSpace(0xFFFFFFFF, 0x800000));
}

TEST(CArray, SymbolsAStrictCompilerTakes)
{
    for (const char* good : {"tessarom_image", "fw", "_icons", "a1", "Image_2"})
        EXPECT_TRUE(isCSymbol(QString::fromLatin1(good))) << good;
    // Besides bad characters, this refuses C++ keywords such as class, and names reserved to the
    // implementation: two leading underscores, or one followed by a capital.
    for (const char* bad :
         {"", "1abc", "int", "class", "size_t x", "a-b", "__x", "_Image", "na\xc3\xafve", "a;b"})
        EXPECT_FALSE(isCSymbol(QString::fromUtf8(bad))) << bad;
}

TEST(CArray, SixteenBytesALineAndTheSize)
{
    const std::vector<std::uint8_t> bytes = Bytes(33);
    // The title goes into a C comment, so its comment marks must be split by a space and its line
    // break replaced; otherwise it could end the comment early.
    const QByteArray text = encodeCArray(bytes.data(), bytes.size(), QStringLiteral("img"),
                                         QStringLiteral("report */ line\n/* more"));
    EXPECT_TRUE(text.startsWith("/* report * / line / * more */\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("#include <stddef.h>\n"));
    EXPECT_TRUE(text.contains("const unsigned char img[33] = {\n"
                              "    0x03, 0x0A, 0x11, 0x18, 0x1F, 0x26, 0x2D, 0x34, 0x3B, 0x42, "
                              "0x49, 0x50, 0x57, 0x5E, 0x65, 0x6C,\n"));
    EXPECT_TRUE(text.endsWith("    0xE3,\n};\nconst size_t img_size = 33;\n"))
        << text.toStdString();
}

// The CRC-32 alone, as the window's build box shows it, is the one of both checksums, and
// zlib's over the .bin form's bytes: the image's, then the erased rest when padded.
TEST(Crc32BinForm, TheCrcOfBothChecksums)
{
    FlashImage image;
    image.fillData(0xFF);
    const std::vector<std::uint8_t> data = Bytes(3000);
    std::copy(data.begin(), data.end(), image.dataForWrite(flash::kTableSize, data.size()));
    const auto finalAddr = static_cast<std::uint32_t>(data.size());
    image.writeHeader(finalAddr);
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "padded" : "not padded");
        const std::size_t size = binFormSize(finalAddr, pad);
        QByteArray bin(reinterpret_cast<const char*>(image.bytes(flash::kTableSize + finalAddr)),
                       static_cast<qsizetype>(flash::kTableSize + finalAddr));
        // Fills up to the form's size with 0xFF, the value of erased flash, to build the expected
        // file independently of the checksum code.
        bin.append(static_cast<qsizetype>(size) - bin.size(), static_cast<char>(0xFF));
        // zlib's crc32 with a null buffer returns the starting value for the real call.
        const auto zlib = static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bin.constData()),
                  static_cast<uInt>(bin.size())));
        const ImageChecksums sums = checksumBinForm(image, finalAddr, pad);
        EXPECT_EQ(sums.size, size);
        EXPECT_EQ(sums.crc32, zlib);
        EXPECT_EQ(crc32BinForm(image, finalAddr, pad), zlib);
    }
}
