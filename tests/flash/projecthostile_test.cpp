// SPDX-License-Identifier: MIT
// Projects with counts, slots, positions and paths beyond what the tables and the screen
// hold: the "GET BIN" pass, the output file, message composition and the JSON export stay
// inside the image, the tables and the buffers, and write nothing outside what they own.
#include "app/prompter.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/flashoutput.h"
#include "flash/loadpicture.h"
#include "flash/selection.h"
#include "lcd/screentable.h"
#include "picgen.h"
#include "pictures/picturebuffers.h"
#include "project/parameterfile.h"
#include "project/parameterimage.h"
#include "project/projectjson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tessarom {
namespace {

// Fills the whole flash image before a build. It has to differ from 0xFF, which the build test
// expects in the unused data area, so that an untouched byte and a cleared byte can be told apart.
constexpr std::uint8_t kTableSentinel = 0xA5;
constexpr std::uint32_t kPixelSentinel = 0xA5A5A5A5;

// 127 and 128 code units: a path with its terminator in the field's last unit, and one that
// fills the whole field.
QString longFileName(int units, char fill)
{
    // The slash and ".bmp" take five units and the fill the rest, so 128 gives 1 + 123 + 4 units.
    // The files on disk and the rows both take their names from here, which keeps them matching.
    return QLatin1Char('/') + QString(units - 5, QLatin1Char(fill)) + QStringLiteral(".bmp");
}

// The pictures the rows name, written once into a temporary root folder.
struct Pictures
{
    QTemporaryDir dir;
    QString root;
    Pictures()
    {
        root = dir.path();
        // The expected sizes in the rows follow from these dimensions: 3 x 2 pixels at two bytes
        // each are 12 data bytes, whether the source is BMP, PNG or JPEG; the 16 x 2 two-colour
        // picture at one bit per pixel is 4.
        picgen::Picture small(3, 2, {200, 100, 50});
        picgen::Picture mono(16, 2);
        mono.fillRect(0, 0, 5, 2, {255, 255, 255});
        const std::pair<QString, QByteArray> files[] = {
            {QStringLiteral("/a.bmp"), picgen::bmp24(small)},
            {QStringLiteral("/m.bmp"), picgen::bmp1(mono, {0, 0, 0}, {255, 0, 0})},
            {QStringLiteral("/c.png"),
             picgen::pngFile(small, {picgen::PngColour::Rgba, 8, false, false})},
            {QStringLiteral("/j.jpg"),
             picgen::jpegFile(small, {picgen::JpegColour::Rgb, 90, false})},
            {QStringLiteral("/wide.bmp"), picgen::bmp24(picgen::Picture(70000, 1, {1, 2, 3}))},
            {QStringLiteral("/full.bmp"), picgen::bmp24(picgen::Picture(1920, 1080, {9, 9, 9}))},
            {longFileName(128, 'p'), picgen::bmp24(small)},
            {longFileName(127, 'q'), picgen::bmp24(small)},
        };
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(picgen::writePictureFile(root + name, bytes), QString())
                << name.toStdString();
    }
};

// Creates the folder on the first call and shares it among the tests that follow; it is removed
// when the program ends. A file that could not be written is therefore reported in whichever test
// calls this first.
Pictures& theP()
{
    static Pictures p;
    return p;
}

void placeIcon(ParameterImage& p, int n, const QString& path, std::uint16_t x = 0,
               std::uint16_t y = 0)
{
    p.setIconNumber(n, static_cast<std::uint16_t>(n));
    p.setIconPicturePath(n, path);
    p.setIconXS(n, x);
    p.setIconYS(n, y);
}

// Writes the units straight into the field, without the terminator setText keeps room for.
void setRawPath(ParameterImage& p, int n, const QString& path)
{
    // Nothing here limits the length: more than 128 units would run on into the icon's next
    // fields. No terminator is written either, so a path of 127 units relies on the field's last
    // unit already being zero.
    const std::size_t at = ParameterImage::iconOffset(n) + layout::kIconPicturePath;
    for (qsizetype u = 0; u < path.size(); ++u)
        p.setU16(at + 2 * static_cast<std::size_t>(u), path.at(u).unicode());
}

// `total` is stored apart from the number of slots given, so a row can claim more icons than it
// has slots. `slotValues` itself must stay within the slots of a message.
void setMessage(ParameterImage& p, int m, std::uint8_t total,
                const std::vector<std::uint16_t>& slotValues)
{
    p.setMessageNumber(m, static_cast<std::uint16_t>(m));
    p.setMessageTotalIcons(m, total);
    for (std::size_t s = 0; s < slotValues.size(); ++s)
        p.setMessageIcon(m, static_cast<int>(s), slotValues[s]);
}

// One table entry the pass must write. Offsets are not listed because the test derives them: each
// picture starts where the previous one in the list ended.
struct Stored
{
    int icon;
    std::uint32_t size; // data bytes
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// One row, run by each of the four tests. `build` only fills in the parameter image; the picture
// files it names come from theP(). With `messages` or `screens` empty, the composing test has
// nothing to check for the row.
struct ProjectCase
{
    const char* name;
    std::function<void(ParameterImage&)> build;
    std::vector<Stored> stored; // what the pass must store, in icon order
    std::vector<int> messages;  // composed on every screen of `screens`
    std::vector<int> screens;
    bool exportImports = true; // false: a text fills its whole field, the import refuses it
};

std::vector<ProjectCase> projectCases()
{
    std::vector<ProjectCase> c;
    c.push_back({"counts_beyond_tables",
                 [](ParameterImage& p) {
                     // Only three of the 65535 claimed icons have a path. They pack to offsets 0,
                     // 12 and 16, so the pass must end at 28.
                     p.setIconCount(0xFFFF);
                     p.setMessageCount(0xFFFF);
                     placeIcon(p, 1, QStringLiteral("/a.bmp"));
                     placeIcon(p, 2, QStringLiteral("/m.bmp"));
                     placeIcon(p, 1023, QStringLiteral("/c.png"), 5, 5);
                     // The total claims 255 icons while 20 slots are filled. The slots mix valid
                     // icons, some repeated, with 0 and with numbers past the last icon, 1023.
                     setMessage(p, 1, 255, {1, 0xFFFF, 1024, 0, 1023, 2, 3000, 1023, 1, 2,
                                            1, 2,      1,    2, 1,    2, 1,    2,    1, 2});
                     // The last message in the table, with a total just one above its 20 slots: a
                     // read of a 21st slot would leave the record.
                     setMessage(p, 511, 21, std::vector<std::uint16_t>(20, 1023));
                 },
                 {{1, 12}, {2, 4}, {1023, 12, 5, 5}},
                 {1, 511, 512, 0, -1, 0xFFFF},
                 {0, 19}});
    c.push_back({"icon_count_one_past_the_table",
                 [](ParameterImage& p) {
                     p.setIconCount(1024);
                     placeIcon(p, 1, QStringLiteral("/j.jpg"));
                 },
                 {{1, 12}},
                 {},
                 {}});
    c.push_back({"positions_off_the_screen",
                 [](ParameterImage& p) {
                     p.setIconCount(4);
                     p.setMessageCount(1);
                     // The table must keep these positions unclamped, which is why the expected
                     // entries repeat them. Only composing has to clip.
                     placeIcon(p, 1, QStringLiteral("/a.bmp"), 0xFFFF, 0xFFFF);
                     placeIcon(p, 2, QStringLiteral("/c.png"), 1919, 1079);
                     // A 3 x 2 picture here covers columns 95 to 97 and rows 63 to 64, so on a 96
                     // x 64 screen a single pixel falls inside.
                     placeIcon(p, 3, QStringLiteral("/a.bmp"), 95, 63);
                     placeIcon(p, 4, QStringLiteral("/full.bmp"), 1, 1);
                     setMessage(p, 1, 4, {1, 2, 3, 4});
                 },
                 {{1, 12, 0xFFFF, 0xFFFF},
                  {2, 12, 1919, 1079},
                  {3, 12, 95, 63},
                  {4, 1920 * 1080 * 2, 1, 1}},
                 {1},
                 {0, 9, 19}});
    c.push_back({"paths_of_127_and_128_units",
                 [](ParameterImage& p) {
                     p.setIconCount(2);
                     setRawPath(p, 1,
                                longFileName(128, 'p')); // no terminator: the field's end stops it
                     // A read running past the path would pick up this 'A' as one more character
                     // and look for a file that does not exist. The same value must also arrive as
                     // the entry's x, 65.
                     p.setIconXS(1, 'A');                // right after the field
                     setRawPath(p, 2, longFileName(127, 'q'));
                 },
                 {{1, 12, 'A'}, {2, 12}},
                 {},
                 {},
                 false});
    c.push_back({"data_area_full",
                 [](ParameterImage& p) {
                     // Each full picture takes 4147200 bytes. The refused third must not move the
                     // end, so the fourth icon starts at 8294400, right behind the second, and the
                     // pass ends at 8294412.
                     p.setIconCount(4);
                     for (int n = 1; n <= 3; ++n)
                         placeIcon(p, n, QStringLiteral("/full.bmp"));
                     placeIcon(p, 4, QStringLiteral("/a.bmp"));
                 },
                 {{1, 1920 * 1080 * 2},
                  {2, 1920 * 1080 * 2},
                  {4, 12}}, // the third would end past the data area
                 {},
                 {}});
    c.push_back({"picture_wider_than_16_bits",
                 [](ParameterImage& p) {
                     p.setIconCount(2);
                     // Cut to 16 bits, 70000 would become 4464 and the entry would describe
                     // another picture. The icon must be refused instead, with its entry untouched
                     // and icon 2 starting at offset 0.
                     placeIcon(
                         p, 1,
                         QStringLiteral("/wide.bmp")); // 70000 x 1: the entry's width is 16 bits
                     placeIcon(p, 2, QStringLiteral("/a.bmp"));
                 },
                 {{2, 12}},
                 {},
                 {}});
    return c;
}

class HostileProject : public testing::TestWithParam<ProjectCase>
{
protected:
    // Buffers and flash are static and so outlive each test, keeping what the last one left in
    // them. A test that checks their contents has to fill them first. The members below are new
    // for every test.
    static PictureBuffers& buffers()
    {
        static PictureBuffers b;
        return b;
    }
    static FlashImage& flash()
    {
        static FlashImage f;
        return f;
    }
    LcdViewState m_view;
    BuildPassState m_pass;
    RecordingPrompter m_prompter;
    // Must stay declared after m_view, m_pass and m_prompter, since members are initialised in
    // declaration order. It refers to m_view, so frame sizes set there later reach the calls that
    // take m_ctx.
    PictureContext m_ctx{buffers(), m_view, flash(), m_pass, nullptr, &m_prompter, nullptr};
    PictureDescriptor m_descriptor;
};

TEST_P(HostileProject, BuildStoresOnlyItsPicturesInsideTheImage)
{
    const ProjectCase& c = GetParam();
    ParameterImage image;
    c.build(image);
    std::memset(flash().data(), kTableSentinel, flash::kImageSize);

    const FlashBuildResult r = runFlashBuild(m_ctx, m_descriptor, image, theP().root);

    std::uint32_t end = 0;
    std::vector<bool> written(flash::kEntryCount, false);
    for (const Stored& s : c.stored) {
        const PictureEntry e = flash().entry(static_cast<std::size_t>(s.icon));
        EXPECT_EQ(e.number, s.icon);
        // `end` is the running sum of the sizes so far: this demands that pictures lie in icon
        // order without gaps, and that refused ones take no space.
        EXPECT_EQ(e.offset, end) << "icon " << s.icon;
        EXPECT_EQ(EntryDataSize(e), s.size) << "icon " << s.icon;
        EXPECT_EQ(e.x, s.x);
        EXPECT_EQ(e.y, s.y);
        written[static_cast<std::size_t>(s.icon)] = true;
        end += s.size;
    }
    EXPECT_EQ(r.finalAddr, end);
    // Starts at entry 0, which belongs to no icon. The pass must leave unused entries exactly as
    // it found them, so the sentinel has to survive in each.
    for (std::size_t n = 0; n < flash::kEntryCount; ++n) {
        if (written[n])
            continue;
        const std::uint8_t* p = flash().data() + n * flash::kEntrySize;
        ASSERT_TRUE(std::all_of(p, p + flash::kEntrySize,
                                [](std::uint8_t b) { return b == kTableSentinel; }))
            << "entry " << n << " was written";
    }
    // Unlike the table, the data area must be cleared by the pass: the sentinel was there before,
    // so 0xFF behind `end` can only come from the build. Comparing positions makes a failure print
    // the offset of the first stray byte.
    const std::uint8_t* data = flash().PictureData();
    EXPECT_EQ(std::find_if(data + end, data + flash::kDataSize,
                           [](std::uint8_t b) { return b != 0xFF; }) -
                  data,
              static_cast<std::ptrdiff_t>(flash::kDataSize))
        << "data written past finalAddr";

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("image.bin"));
    QString error;
    ASSERT_TRUE(writeFlashOutput(flash(), r.finalAddr, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds the whole table but the data only up to finalAddr, so its length follows the
    // pictures stored and not the size of the image.
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(flash::kTableSize + r.finalAddr));
    EXPECT_EQ(
        std::memcmp(bytes.constData(), flash().data(), static_cast<std::size_t>(bytes.size())), 0);
}

// The loaders do not look inside the file: the hostile values reach the image as they stand.
TEST_P(HostileProject, FileKeepsTheValuesAsTheyStand)
{
    ParameterImage image;
    GetParam().build(image);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
    QString error;
    ASSERT_TRUE(writeParameterImage(path, image, &error)) << error.toStdString();
    ParameterImage read;
    ASSERT_TRUE(readParameterImage(path, read, &error)) << error.toStdString();
    EXPECT_EQ(read.bytes(), image.bytes());
    // The same file again through the loader that reports to a prompter: it must give the same
    // bytes and raise no message about the odd values.
    ParameterFile file(m_prompter);
    ParameterImage loaded;
    ASSERT_TRUE(file.LoadParameterFile(path, loaded));
    EXPECT_EQ(loaded.bytes(), image.bytes());
    EXPECT_TRUE(m_prompter.messages.isEmpty());
}

TEST_P(HostileProject, ComposingWritesNothingOutsideTheScreen)
{
    const ProjectCase& c = GetParam();
    ParameterImage image;
    c.build(image);
    for (int type : c.screens) {
        // The result is used without a null check, so `screens` may list only types that the
        // screen table knows.
        const ScreenResolution* s = screenForType(type);
        m_view.frameWidth = static_cast<std::uint32_t>(s->width);
        m_view.frameHeight = static_cast<std::uint32_t>(s->height);
        m_view.composite = 1;
        // The screen's pixels lie packed at the start of the frame buffer, so each index from here
        // on is outside it, whatever the screen's width.
        const std::size_t screen = m_view.frameWidth * std::size_t{m_view.frameHeight};
        for (int m : c.messages) {
            // Refilled for each message, so that a stray pixel is blamed on the message that wrote
            // it. Numbers outside the table, such as 0, -1 and 512, are held to the same check.
            std::fill_n(buffers().FrameBuffer.get(), kFramePixels, kPixelSentinel);
            composeMessage(m_ctx, m_descriptor, image, theP().root, m);
            const std::uint32_t* f = buffers().FrameBuffer.get();
            EXPECT_EQ(std::find_if(f + screen, f + kFramePixels,
                                   [](std::uint32_t v) { return v != kPixelSentinel; }) -
                          f,
                      static_cast<std::ptrdiff_t>(kFramePixels))
                << "message " << m << " on " << s->label;
        }
    }
}

TEST_P(HostileProject, ExportHoldsOnlyTheTablesRecords)
{
    const ProjectCase& c = GetParam();
    ParameterImage image;
    c.build(image);
    const QByteArray json = exportProjectJson(image);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // A count beyond the table is cut to the table's size: 65535 claimed icons export as kMaxIcon
    // records, while a count of 4 exports as 4.
    EXPECT_EQ(root.value(QLatin1String("icons")).toArray().size(),
              std::min<int>(image.IconCount(), layout::kMaxIcon));
    EXPECT_EQ(root.value(QLatin1String("messages")).toArray().size(),
              std::min<int>(image.MessageCount(), layout::kMaxMessage));
    ParameterImage back;
    QString error;
    // A path without a terminator can be exported but not taken back, and the error must name the
    // field at fault.
    if (!c.exportImports) {
        EXPECT_FALSE(importProjectJson(json, back, &error));
        EXPECT_TRUE(error.contains(QLatin1String("picturePath"))) << error.toStdString();
        return;
    }
    ASSERT_TRUE(importProjectJson(json, back, &error)) << error.toStdString();
    // Compares the JSON text of both exports and not the image bytes, so the round trip is checked
    // for what the export carries.
    EXPECT_EQ(exportProjectJson(back), json);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileProject, testing::ValuesIn(projectCases()),
                         [](const testing::TestParamInfo<ProjectCase>& p) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which binds the `name` of every row.
                             return std::string(p.param.name);
                         });

// Rows print as their name.
void PrintTo(const ProjectCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace
} // namespace tessarom
