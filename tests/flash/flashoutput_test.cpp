// SPDX-License-Identifier: MIT
#include "flash/flashbuild.h"
#include "flash/intelhex.h"
#include "flashfixture.h"
#include "testproject.h"

#include <QList>

using namespace tessarom;
using tessarom::test::PictureRig;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

// Builds a small project's flash image, writes it as .hex and as .bin, and checks that the hex
// text decodes to the same bytes. The decoder, parseHex, works without the encoder: it turns each
// line into a HexRecord and joins the data records into one image, refusing gaps, overlaps and bad
// checksums. The other tests pin the exact hex text for five bytes, an ending that yields an empty
// file, and writes that fail.
struct HexRecord
{
    int type = -1;
    std::uint32_t address = 0; // the full address for data records
    QByteArray data;
};

// Parses Intel HEX text strictly: upper-case digits, LF line ends, good checksums.
bool parseHex(const QByteArray& text, QList<HexRecord>& records, QByteArray& image)
{
    // Set by a type 4 record and kept for the data records after it until the next one.
    std::uint32_t upper = 0;
    const QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && !lines.last().isEmpty())
        return false; // the last line must end with LF
    // The last piece is the empty one behind the final LF, so the loop stops before it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.size() < 11 || line[0] != ':' || line.toUpper() != line)
            return false;
        // fromHex skips characters that are not hex digits; comparing the sizes afterwards is what
        // catches them.
        const QByteArray raw = QByteArray::fromHex(line.mid(1));
        if (raw.size() * 2 != line.size() - 1)
            return false;
        std::uint8_t sum = 0;
        for (char c : raw)
            sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
        // Length, two offset bytes, type and checksum are the 5 bytes around the data. The
        // checksum brings the whole record to 0 modulo 256, as in 02 + 04 + FA = 0x100.
        const int length = static_cast<std::uint8_t>(raw[0]);
        if (sum != 0 || raw.size() != length + 5)
            return false;
        HexRecord r;
        r.type = static_cast<std::uint8_t>(raw[3]);
        const std::uint32_t offset = (std::uint32_t{static_cast<std::uint8_t>(raw[1])} << 8) |
                                     static_cast<std::uint8_t>(raw[2]);
        r.data = raw.mid(4, length);
        if (r.type == 4)
            upper = (std::uint32_t{static_cast<std::uint8_t>(r.data[0])} << 24) |
                    (std::uint32_t{static_cast<std::uint8_t>(r.data[1])} << 16);
        if (r.type == 0) {
            r.address = upper + offset;
            if (r.address != static_cast<std::uint32_t>(image.size()))
                return false; // contiguous from 0, every byte written
            image.append(r.data);
        }
        records.append(r);
    }
    return true;
}

} // namespace

TEST(IntelHex, RoundTripsTheBinaryImage)
{
    TestProject project;
    project.icon(1, QStringLiteral("p.bmp"), picgen::bmp24(test::pattern(100, 50)));
    project.icon(2, QStringLiteral("m.bmp"), picgen::bmp1(8, 3, {1, 2, 3}, {0, 0, 0}, {9, 9, 9}));
    PictureRig rig;
    const FlashBuildResult result =
        runFlashBuild(rig.ctx, rig.descriptor, project.image(), project.root());
    QString error;
    const QString bin = project.folder().path(QStringLiteral("image.bin"));
    const QString hex = project.folder().path(QStringLiteral("image.hex"));
    ASSERT_TRUE(writeFlashOutput(*rig.flash, result.finalAddr, hex, &error)) << error.toStdString();
    ASSERT_TRUE(writeFlashOutput(*rig.flash, result.finalAddr, bin, &error)) << error.toStdString();
    const QByteArray binary = readAll(bin);
    // 65536 bytes ahead of the pictures, then 100 * 50 * 2 = 10000 bytes of colour and 8 * 3 / 8 =
    // 3 of monochrome.
    ASSERT_EQ(binary.size(), 65536 + 10003);

    QList<HexRecord> records;
    QByteArray decoded;
    ASSERT_TRUE(parseHex(readAll(hex), records, decoded));
    EXPECT_EQ(decoded, binary);
    // 04 records for segments 0x0000 and 0x0001, each right before its first data record.
    std::vector<std::uint32_t> segments;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].type != 4)
            continue;
        segments.push_back((std::uint32_t{static_cast<std::uint8_t>(records[i].data[0])} << 8) |
                           static_cast<std::uint8_t>(records[i].data[1]));
        ASSERT_LT(i + 1, records.size());
        EXPECT_EQ(records[i + 1].address % 0x10000, 0u);
    }
    EXPECT_EQ(segments, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(records.last().type, 1);
    EXPECT_TRUE(readAll(hex).endsWith(":00000001FF\n"));
    EXPECT_EQ(records[records.size() - 2].data.size(), 3); // 75539 = 16 * 4721 + 3
}

TEST(IntelHex, KnownRecords)
{
    const std::uint8_t bytes[] = {0x85, 0x00, 0x83, 0x00, 0xFF};
    // Data record checksum: 05 + 85 + 83 + FF = 0x20C, and 0x0C + 0xF4 = 0x100.
    EXPECT_EQ(encodeIntelHex(bytes, sizeof bytes),
              QByteArray(":020000040000FA\n:0500000085008300FFF4\n:00000001FF\n"));
}

TEST(FlashOutput, OtherEndingTruncatesToEmpty)
{
    TestProject project;
    const QString path =
        project.folder().write(QStringLiteral("image.txt"), QByteArray("old content"));
    PictureRig rig;
    QString error;
    ASSERT_TRUE(writeFlashOutput(*rig.flash, 0, path, &error));
    EXPECT_EQ(readAll(path), QByteArray());
    EXPECT_FALSE(outputShowsReport(outputKindForPath(path)));
    EXPECT_EQ(rig.flash->data()[2], 0); // no header written for it
}

TEST(FlashOutput, FailedWriteLeavesTheOldFileAndNamesThePath)
{
    TestProject project;
    const QString path =
        project.folder().write(QStringLiteral("image.bin"), QByteArray("old image"));
    PictureRig rig;
    QString error;
    // One byte more than the data area holds, so the call must fail with the old file still
    // intact.
    EXPECT_FALSE(writeFlashOutput(*rig.flash, flash::kDataSize + 1, path, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_EQ(readAll(path), QByteArray("old image"));

    const QString missingFolder = project.folder().path(QStringLiteral("no/such/folder/image.bin"));
    // Cleared so that the next check sees the second call's message. The length 0 is valid here;
    // the folder is what makes this write fail.
    error.clear();
    EXPECT_FALSE(writeFlashOutput(*rig.flash, 0, missingFolder, &error));
    EXPECT_TRUE(error.contains(missingFolder));
}
