// SPDX-License-Identifier: MIT
#include "flash/flashbuild.h"
#include "flashfixture.h"
#include "testproject.h"

using namespace tessarom;
using tessarom::test::PictureRig;
using tessarom::test::readAll;
using tessarom::test::Rgb565;
using tessarom::test::TestProject;

namespace {

// The image is reached through a const_cast so that tests can pass a const project. The rig is the
// caller's, and its flash keeps the outcome for later checks.
FlashBuildResult buildProject(PictureRig& rig, const TestProject& project)
{
    return runFlashBuild(rig.ctx, rig.descriptor, const_cast<TestProject&>(project).image(),
                         project.root());
}

// Builds, writes the flash to a file in the project's folder and reads that file back. How much is
// written follows from the final address, so the build has to come first. The write is checked
// with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
QByteArray buildToFile(PictureRig& rig, const TestProject& project, const QString& name,
                       FlashBuildResult* out = nullptr)
{
    const FlashBuildResult result = buildProject(rig, project);
    QString error;
    const QString path = project.folder().path(name);
    EXPECT_TRUE(writeFlashOutput(*rig.flash, result.finalAddr, path, &error))
        << error.toStdString();
    if (out)
        *out = result;
    return readAll(path);
}

// Low byte first: 300 is 0x012C and goes in as 2C 01. The array must already reach past at + 1.
void putLe16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Writes the 16 bytes of table entry n, with the height before the width. The flags sit in byte
// 11, and the offset is split into two 16-bit halves, the low one first. For n = 3 the entry
// starts at byte 48.
void putEntry(QByteArray& b, int n, int x, int y, int h, int w, int flags, int offset)
{
    const int at = 16 * n;
    putLe16(b, at, n);
    putLe16(b, at + 2, x);
    putLe16(b, at + 4, y);
    putLe16(b, at + 6, h);
    putLe16(b, at + 8, w);
    b[at + 10] = 0;
    b[at + 11] = static_cast<char>(flags);
    putLe16(b, at + 12, offset & 0xFFFF);
    putLe16(b, at + 14, offset >> 16);
}

// Adds a pixel to the end of the expected data, low byte first like the table's numbers.
void appendWord(QByteArray& b, std::uint16_t w)
{
    b.append(static_cast<char>(w & 0xFF));
    b.append(static_cast<char>(w >> 8));
}

} // namespace

struct ReportRow
{
    std::uint32_t finalAddr;
    const char* text;
};

class ReportText : public ::testing::TestWithParam<ReportRow>
{
};

TEST_P(ReportText, Formats)
{
    EXPECT_EQ(FlashBuild::Report(GetParam().finalAddr).toStdString(), GetParam().text);
}

// The address is printed in upper-case hex without padding. The percentage is of the whole 8 MiB,
// not of the data area: 8,323,072 / 8,388,608 is 99.22%, so even a full data area does not reach
// 100.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReportText,
    ::testing::Values(ReportRow{0, "Final Addr:0,Memory used 0.00%"},
                      ReportRow{10000, "Final Addr:2710,Memory used 0.12%"},
                      ReportRow{0xABCDE, "Final Addr:ABCDE,Memory used 8.39%"},
                      ReportRow{8323072, "Final Addr:7F0000,Memory used 99.22%"}),
    [](const auto& p) { return "FinalAddr" + std::to_string(p.param.finalAddr); });

struct ExtensionRow
{
    const char* path;
    int type;
    const char* expected;
};

class ExtensionRule : public ::testing::TestWithParam<ExtensionRow>
{
};

TEST_P(ExtensionRule, Applies)
{
    const ExtensionRow& row = GetParam();
    EXPECT_EQ(applyExtensionRule(QString::fromLatin1(row.path), row.type).toStdString(),
              row.expected);
}

// Type 1 adds .bin and type 2 adds .hex, unless the path already ends in either of the two, so
// image.hex stays as it is with type 1. The check minds upper and lower case and looks at the very
// end: image.BIN and a.bin.txt both get a second ending. Types 0 and 3 leave the path alone.
INSTANTIATE_TEST_SUITE_P(Rows, ExtensionRule,
                         ::testing::Values(ExtensionRow{"image", 1, "image.bin"},
                                           ExtensionRow{"image", 2, "image.hex"},
                                           ExtensionRow{"image.hex", 1, "image.hex"},
                                           ExtensionRow{"image.bin", 2, "image.bin"},
                                           ExtensionRow{"image.BIN", 1, "image.BIN.bin"},
                                           ExtensionRow{"image.HEX", 2, "image.HEX.hex"},
                                           ExtensionRow{"image", 0, "image"},
                                           ExtensionRow{"image", 3, "image"},
                                           ExtensionRow{"a.bin.txt", 1, "a.bin.txt.bin"}),
                         [](const auto& p) {
                             // "image.BIN", type 1 -> image_BIN_type1
                             std::string name = p.param.path;
                             // Test names may not hold dots. The type is added because the same
                             // path occurs with several types, and names have to be unique.
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name + "_type" + std::to_string(p.param.type);
                         });

TEST(RecordListCount, LimitsTheList)
{
    auto image = std::make_unique<ParameterImage>();
    // The limit is not a plain clamp: 2048 is still passed through, but from 2049 on the result is
    // 2047.
    for (auto [count, expected] :
         {std::pair{0, 0}, {5, 5}, {2048, 2048}, {2049, 2047}, {3000, 2047}}) {
        image->setIconCount(static_cast<std::uint16_t>(count));
        EXPECT_EQ(recordListCount(*image), expected) << count;
    }
}

TEST(FlashBuild, WithoutIconsWritesTheTableAlone)
{
    TestProject project;
    PictureRig rig;
    FlashBuildResult result;
    const QByteArray file = buildToFile(rig, project, QStringLiteral("image.bin"), &result);
    ASSERT_EQ(file.size(), 65536);
    // The length is given because the literal holds zero bytes, at which the string would
    // otherwise end.
    EXPECT_EQ(file.mid(2, 4), QByteArray("\x85\x00\x83\x00", 4));
    // Bytes 12 to 15 of entry 0 hold the final address, which is 0 as nothing was stored.
    EXPECT_EQ(file.mid(12, 4), QByteArray(4, '\0'));
    EXPECT_EQ(result.report, QStringLiteral("Final Addr:0,Memory used 0.00%"));
}

TEST(FlashBuild, OneColourPicture)
{
    TestProject project;
    project.icon(1, QStringLiteral("p.bmp"), picgen::bmp24(test::pattern(100, 50)));
    PictureRig rig;
    FlashBuildResult result;
    const QByteArray file = buildToFile(rig, project, QStringLiteral("image.bin"), &result);
    // 65,536 bytes of table and 100 x 50 x 2 = 10,000 bytes of picture. The report shows the same
    // 10,000 as hex 2710.
    EXPECT_EQ(file.size(), 75536);
    EXPECT_EQ(result.report, QStringLiteral("Final Addr:2710,Memory used 0.12%"));
    const PictureEntry e = rig.flash->entry(1);
    EXPECT_EQ(e.offset, 0u);
    EXPECT_EQ(e.height, 50);
    EXPECT_EQ(e.width, 100);
    EXPECT_EQ(e.flags, 0);
    EXPECT_TRUE(result.notStored.empty());
}

// The expected file is put together here from the format description, byte by byte.
TEST(FlashBuild, GoldenImageOfThreePictures)
{
    // Icon 1 takes 3 x 2 x 2 = 12 bytes at 0, icon 3 takes 16 x 2 / 8 = 4 bytes at 12, and icon 4
    // takes 2 x 2 x 2 = 8 bytes at 16. The data ends at 24, hex 18 in the report.
    TestProject project;
    project.icon(1, QStringLiteral("c.bmp"), picgen::bmp24(test::pattern(3, 2)), 5, 6);
    project.icon(2, QString(), QByteArray(), 9, 9); // no picture: skipped, entry 2 not written
    project.icon(3, QStringLiteral("m.bmp"),
                 picgen::bmp1(16, 2, {0xF0, 0x0F, 0xAA, 0x55}, {0, 0, 0}, {255, 255, 255}), 1, 2);
    // The y position of 300 does not fit in one byte, so both bytes of that field are put to the
    // test.
    project.icon(4, QStringLiteral("a.png"), picgen::pngFile(test::pattern(2, 2, 128), {}), 0, 300);
    PictureRig rig;
    FlashBuildResult result;
    const QByteArray file = buildToFile(rig, project, QStringLiteral("golden.bin"), &result);

    // Starts out as zeros, which is what the unused entries, entry 2 among them, have to stay.
    QByteArray expected(65536, '\0');
    expected[2] = '\x85';
    expected[4] = '\x83';
    putLe16(expected, 12, 24);
    putEntry(expected, 1, 5, 6, 2, 3, 0x00, 0);
    putEntry(expected, 3, 1, 2, 2, 16, 0x80, 12);
    putEntry(expected, 4, 0, 300, 2, 2, 0x00, 16);
    // Steps of 8 in red and 4 in green are one step in the 5-bit and 6-bit fields of RGB565, so
    // each pixel of the picture has its own value and a swap of rows or columns would show.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            appendWord(expected, Rgb565(8 * x, 4 * y, 100));
    // 1-bit rows are stored as they stand in the picture, two bytes a row.
    expected.append("\xF0\x0F\xAA\x55", 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            appendWord(expected, Rgb565(8 * x, 4 * y, 100));
    // The sizes must agree before the loop may index both arrays. Comparing byte by byte names the
    // first difference instead of printing two images of over 64 KiB.
    ASSERT_EQ(file.size(), expected.size());
    for (qsizetype i = 0; i < file.size(); ++i)
        ASSERT_EQ(file[i], expected[i]) << "byte " << i;
    EXPECT_EQ(result.report, QStringLiteral("Final Addr:18,Memory used 0.00%"));
}

TEST(FlashBuild, IconWithoutPictureKeepsItsEarlierEntry)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(10, 10)));
    project.icon(2, QString(), {});
    project.icon(3, QStringLiteral("b.bmp"), picgen::bmp24(test::pattern(4, 2)));
    PictureRig rig;
    PictureEntry earlier;
    earlier.number = 2;
    earlier.width = 77;
    earlier.offset = 12345;
    // Set before the build, which does not clear the table: the entry of an icon without a picture
    // survives. Its offset has no say in where icon 3 goes, which is right after the 10 x 10 x 2 =
    // 200 bytes of icon 1.
    rig.flash->setEntry(2, earlier);
    const FlashBuildResult result = buildProject(rig, project);
    EXPECT_EQ(rig.flash->entry(3).offset, 200u);
    EXPECT_EQ(rig.flash->entry(2).width, 77);
    EXPECT_EQ(rig.flash->entry(2).offset, 12345u);
    EXPECT_EQ(result.finalAddr, 216u);
    EXPECT_TRUE(result.notStored.empty()); // an icon without picture is not a failure
}

TEST(FlashBuild, TwiceGivesIdenticalFiles)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.jpg"), picgen::jpegFile(test::pattern(30, 20), {}), 3, 4);
    project.icon(2, QStringLiteral("b.png"), picgen::pngFile(test::pattern(7, 5), {}));
    project.icon(3, QStringLiteral("c.bmp"), picgen::bmp1(8, 3, {1, 2, 3}, {0, 0, 0}, {9, 9, 9}));
    // Both builds use the same rig, so the second starts on the flash the first one filled. Equal
    // files show that nothing carries over.
    PictureRig rig;
    const QByteArray first = buildToFile(rig, project, QStringLiteral("one.bin"));
    const QByteArray second = buildToFile(rig, project, QStringLiteral("two.bin"));
    // The last picture is 8 x 3 pixels of one bit, one byte a row, hence 3 bytes.
    EXPECT_EQ(first.size(), 65536 + 30 * 20 * 2 + 7 * 5 * 2 + 3);
    EXPECT_EQ(first, second);
}

TEST(FlashBuild, NamesIconsNotStored)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(2, 2)));
    project.icon(2, QStringLiteral("b.gif"), QByteArray("GIF89a"));
    project.icon(3, QStringLiteral("gone.png"), {});
    // A BMP with 8 bits per pixel is also among the pictures that are not stored.
    project.icon(4, QStringLiteral("p8.bmp"), picgen::bmpOfBitCount(4, 4, 8));
    project.icon(5, QStringLiteral("bad.jpg"), QByteArray("not a jpeg at all"));
    project.icon(6, QString(), {});
    project.icon(7, QStringLiteral("d.bmp"), picgen::bmp24(test::pattern(2, 2)));
    PictureRig rig;
    const FlashBuildResult result = buildProject(rig, project);
    std::vector<int> numbers;
    for (const IconNotStored& icon : result.notStored) {
        numbers.push_back(icon.number);
        EXPECT_FALSE(icon.reason.isEmpty()) << icon.number;
        EXPECT_TRUE(icon.path.startsWith(project.root())) << icon.path.toStdString();
    }
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5}));
    // The five icons between take no room: icon 7 follows the 2 x 2 x 2 = 8 bytes of icon 1, and
    // the data ends at 16.
    EXPECT_EQ(rig.flash->entry(7).offset, 8u);
    EXPECT_EQ(result.finalAddr, 16u);
    EXPECT_EQ(rig.prompter.messages, QStringList()); // no BMP was missing
}

// Two full-screen pictures fill all but 28,672 bytes of the data area; a third is refused
// and named, and the small picture after it goes where the second one ended.
TEST(FlashBuild, PictureBeyondTheDataAreaIsRefused)
{
    TestProject project;
    const QByteArray big = picgen::bmp24(picgen::Picture(1920, 1080, {1, 2, 3}));
    project.icon(1, QStringLiteral("big.bmp"), big);
    project.icon(2, QStringLiteral("big.bmp"), {});
    project.icon(3, QStringLiteral("big.bmp"), {});
    project.icon(4, QStringLiteral("s.bmp"), picgen::bmp24(test::pattern(10, 10)));
    PictureRig rig;
    const FlashBuildResult result = buildProject(rig, project);
    ASSERT_EQ(result.notStored.size(), 1u);
    EXPECT_EQ(result.notStored[0].number, 3);
    // Nothing was written to the refused icon's entry, so in a new rig its width is still 0.
    EXPECT_EQ(rig.flash->entry(3).width, 0);
    // 2 x 4,147,200 = 8,294,400. The refusal did not move the next free offset, so the 200 bytes
    // of icon 4 still fit there.
    EXPECT_EQ(rig.flash->entry(4).offset, 2u * 1920 * 1080 * 2);
    EXPECT_EQ(result.finalAddr, 2u * 1920 * 1080 * 2 + 200);
}

TEST(FlashBuild, CountBeyondTheTableReadsEmptyIcons)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(2, 2)));
    // Icons past the first have no picture, so the high count neither adds data nor reports
    // failures.
    project.image().setIconCount(3000);
    PictureRig rig;
    const FlashBuildResult result = buildProject(rig, project);
    EXPECT_EQ(result.finalAddr, 8u);
    EXPECT_TRUE(result.notStored.empty());
}

TEST(FlashBuild, DataAreaIsFilledBeforeThePass)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(2, 2)));
    PictureRig rig;
    // Zeros stand for what an earlier use left in the data area. The build has to overwrite them
    // with 0xFF before it stores the 8 bytes of the picture, so byte 8 and the last byte of the
    // area both read 0xFF afterwards.
    rig.flash->fillData(0x00);
    buildProject(rig, project);
    EXPECT_EQ(rig.flash->PictureData()[8], 0xFF);
    EXPECT_EQ(rig.flash->PictureData()[flash::kDataSize - 1], 0xFF);
    // The flag has to be down again once the build returns.
    EXPECT_FALSE(rig.pass.passActive);
}
