// SPDX-License-Identifier: MIT
#include "flash/buildreport.h"
#include "flash/flashbuild.h"
#include "flash/flashheader.h"
#include "flash/flashmap.h"
#include "flash/flashmapsvg.h"
#include "flashfixture.h"
#include "testproject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <map>

using namespace tessarom;
using tessarom::test::PictureRig;
using tessarom::test::TestProject;

namespace {

// One icon of every outcome, two full-screen pictures filling the data area so that a
// third one is refused, and a 1-bit picture.
struct EveryOutcome
{
    // The stored pictures take 10,000 bytes (icon 1), 4 bytes (icon 6) and 4,147,200 bytes each
    // (icons 7 and 8), 8,304,404 in all. The data area holds 8,323,072, so the 18,668 bytes left
    // cannot take icon 9. The numbers expected by the tests below rest on these sizes and on this
    // order.
    EveryOutcome()
    {
        // 1920 x 1080 pixels at two bytes each are 4,147,200 bytes once stored, a little under
        // half of the data area.
        const QByteArray big = picgen::bmp24(picgen::Picture(1920, 1080, {1, 2, 3}));
        project.icon(1, QStringLiteral("logo.bmp"), picgen::bmp24(test::pattern(100, 50)));
        // An empty file name means an icon without a picture. A name with empty bytes, as for icon
        // 3, puts no file on disk, so that icon comes out as missing.
        project.icon(2, QString(), {});
        project.icon(3, QStringLiteral("gone.bmp"), {});
        project.icon(4, QStringLiteral("bad.png"), QByteArray("not a png"));
        project.icon(5, QStringLiteral("anim.gif"), QByteArray("GIF89a"));
        project.icon(6, QStringLiteral("mono.bmp"),
                     picgen::bmp1(16, 2, {0xF0, 0x0F, 0xAA, 0x55}, {0, 0, 0}, {255, 255, 255}));
        project.icon(7, QStringLiteral("big.bmp"), big);
        // Icons 8 and 9 pass no bytes of their own and use the big.bmp already written for icon 7.
        project.icon(8, QStringLiteral("big.bmp"), {});
        project.icon(9, QStringLiteral("big.bmp"), {});
        const char* names[] = {"logo", "", "gone", "bad", "anim", "mono", "big", "big", "big"};
        for (int n = 1; n <= 9; ++n)
            project.image().setIconDescription(n, QString::fromLatin1(names[n - 1]));
        // The report is made from the flash contents as well as from the result, so the build has
        // to run first and on the same rig.
        result = runFlashBuild(rig.ctx, rig.descriptor, project.image(), project.root());
        report = makeBuildReport(project.image(), *rig.flash, result, QStringLiteral("out.bin"));
    }

    TestProject project;
    PictureRig rig;
    FlashBuildResult result;
    BuildReport report;
};

// Built once, on first use, and then shared, because decoding and placing the full-screen pictures
// is slow. The tests may run in any order, so they must only read from it: a change made by one
// would be seen by the others.
EveryOutcome& sharedOutcome()
{
    static EveryOutcome every;
    return every;
}

} // namespace

TEST(BuildReport, EveryOutcomeInIconOrder)
{
    const BuildReport& report = sharedOutcome().report;
    ASSERT_EQ(report.icons.size(), 9u);
    // Listed by index, so expected[i] belongs to icon i + 1. The GIF of icon 5 counts as not
    // decoded, just like the broken PNG of icon 4.
    const IconOutcome expected[] = {
        IconOutcome::Stored,     IconOutcome::NoPicture,  IconOutcome::Missing,
        IconOutcome::NotDecoded, IconOutcome::NotDecoded, IconOutcome::Stored,
        IconOutcome::Stored,     IconOutcome::Stored,     IconOutcome::Refused,
    };
    for (int i = 0; i < 9; ++i) {
        const IconReport& icon = report.icons[static_cast<std::size_t>(i)];
        EXPECT_EQ(icon.number, i + 1);
        EXPECT_EQ(icon.status, expected[i]) << "icon " << i + 1;
        // A reason is given exactly when a picture was named but did not get stored. An icon
        // without a picture is no failure and so has none.
        EXPECT_EQ(icon.reason.isEmpty(), icon.stored() || icon.status == IconOutcome::NoPicture)
            << "icon " << i + 1;
    }
    EXPECT_EQ(report.icons[0].picturePath, QStringLiteral("/pics/logo.bmp"));
    // The GIF is turned down for its file ending, and the reason says so instead of speaking of
    // damaged data.
    EXPECT_EQ(report.icons[4].reason, QStringLiteral("unsupported file ending"));
    EXPECT_EQ(report.reportLine, sharedOutcome().result.report);
}

// Stored icons lie back to back in icon order and agree with the picture table entry by entry.
TEST(BuildReport, PlacementAgreesWithTheTable)
{
    const EveryOutcome& every = sharedOutcome();
    // Where the next stored icon has to begin. It runs 0, 10,000, 10,004, 4,157,204 and ends at
    // 8,304,404, which must be the final address. Icons that were not stored are skipped and leave
    // no gap.
    std::uint32_t next = 0;
    for (const IconReport& icon : every.report.icons) {
        if (!icon.stored())
            continue;
        // The table is indexed by the icon number itself, not by the position in the report, which
        // is one less.
        const PictureEntry entry = every.rig.flash->entry(static_cast<std::size_t>(icon.number));
        EXPECT_EQ(icon.offset, entry.offset);
        EXPECT_EQ(icon.offset, next) << "icon " << icon.number;
        // Offsets count from the start of the data area. The picture table takes the first 0x10000
        // bytes of the flash, so an address is the offset plus that much.
        EXPECT_EQ(icon.address(), entry.offset + 0x10000u);
        EXPECT_EQ(icon.size, EntryDataSize(entry));
        EXPECT_EQ(icon.width, entry.width);
        EXPECT_EQ(icon.height, entry.height);
        next = icon.offset + icon.size;
    }
    EXPECT_EQ(next, every.report.finalAddr);
    // Index 5 is icon 6, a 1-bit picture of 16 x 2 pixels: two bytes a row, 4 in all. Icon 1 has
    // 100 x 50 pixels of two bytes, 10,000 in all.
    EXPECT_TRUE(every.report.icons[5].mono);
    EXPECT_EQ(every.report.icons[5].size, 4u);
    EXPECT_FALSE(every.report.icons[0].mono);
    EXPECT_EQ(every.report.icons[0].size, 10000u);
}

TEST(BuildReport, JsonKeepsTheDocumentedShape)
{
    const QByteArray json = buildReportJson(sharedOutcome().report);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root.value(QLatin1String("output")).toString(), QStringLiteral("out.bin"));
    EXPECT_EQ(root.value(QLatin1String("format")).toString(), QStringLiteral("bin"));
    // 8 MiB less the 65,536 bytes of the picture table: 8,388,608 - 65,536 = 8,323,072.
    EXPECT_EQ(root.value(QLatin1String("dataAreaBytes")).toInteger(), 8323072);
    EXPECT_EQ(root.value(QLatin1String("finalAddr")).toInteger(), sharedOutcome().report.finalAddr);
    // The JSON number is read back as a double, so it is narrowed to float before the exact
    // comparison.
    EXPECT_EQ(static_cast<float>(root.value(QLatin1String("percent")).toDouble()),
              FlashBuild::memoryUsedPercent(sharedOutcome().report.finalAddr));
    const QJsonArray icons = root.value(QLatin1String("icons")).toArray();
    ASSERT_EQ(icons.size(), 9);
    const QJsonObject stored = icons[5].toObject();
    EXPECT_EQ(stored.value(QLatin1String("status")).toString(), QStringLiteral("stored"));
    EXPECT_EQ(stored.value(QLatin1String("pixelFormat")).toString(), QStringLiteral("mono1"));
    // isNull() is true for a key that is present with the value null. A missing key gives an
    // undefined value and fails here, so the writer has to keep the key even when there is nothing
    // to tell.
    EXPECT_TRUE(stored.value(QLatin1String("reason")).isNull());
    const QJsonObject refused = icons[8].toObject();
    EXPECT_EQ(refused.value(QLatin1String("status")).toString(), QStringLiteral("refused"));
    // A refused icon has no place in the flash, so its placement keys hold null, not 0, which
    // would be a valid offset.
    for (const char* key : {"offset", "address", "size", "width", "height", "pixelFormat"})
        EXPECT_TRUE(refused.value(QLatin1String(key)).isNull()) << key;
    // Keys in the documented order, not sorted.
    EXPECT_LT(json.indexOf("\"output\""), json.indexOf("\"format\""));
    // Order is looked for in the raw bytes because a parsed QJsonObject hands its keys back
    // sorted. In these pairs the key expected first is the later one in the alphabet, so sorted
    // output would fail.
    EXPECT_LT(json.indexOf("\"percent\""), json.indexOf("\"icons\""));
    EXPECT_LT(json.indexOf("\"status\""), json.indexOf("\"reason\""));
}

// The description holds UTF-8 bytes, and name becomes part of the generated test's name.
struct NameRow
{
    const char* name;
    const char* description;
    const char* macro; // "" when none
};

class IconMacroNameRows : public ::testing::TestWithParam<NameRow>
{
};

TEST_P(IconMacroNameRows, FromDescription)
{
    EXPECT_EQ(iconMacroName(QString::fromUtf8(GetParam().description)),
              QString::fromUtf8(GetParam().macro));
}

// ASCII letters are put in upper case, digits and underscores stay, and any other character
// becomes one underscore: "wi-fi (on)" gives WI_FI__ON_, with two underscores for the space and
// the bracket. The two UTF-8 bytes of an accented letter are one character, so they give a single
// underscore. A description that begins with a digit, an underscore or a non-ASCII letter gives no
// name.
INSTANTIATE_TEST_SUITE_P(Rows, IconMacroNameRows,
                         ::testing::Values(NameRow{"plain", "logo", "LOGO"},
                                           NameRow{"spaces", "low battery", "LOW_BATTERY"},
                                           NameRow{"punctuation", "wi-fi (on)", "WI_FI__ON_"},
                                           NameRow{"underscoreKept", "a_b", "A_B"},
                                           NameRow{"digitsInside", "icon 12", "ICON_12"},
                                           NameRow{"leadingDigit", "12 o'clock", ""},
                                           NameRow{"leadingUnderscore", "_x", ""},
                                           NameRow{"empty", "", ""},
                                           NameRow{"nonAscii", "\xc3\xa9t\xc3\xa9", ""},
                                           NameRow{"nonAsciiInside", "caf\xc3\xa9", "CAF_"}),
                         [](const ::testing::TestParamInfo<NameRow>& p) {
                             return std::string(p.param.name);
                         });

// Icon 2 finds LOGO taken and becomes LOGO_2. Icon 3 is LOGO_2 by its own description, finds that
// taken too and becomes LOGO_2_2. Icon 5 passes over LOGO and LOGO_2 and gets LOGO_3. The list has
// an element for each stored icon here, so its index is not the icon number.
TEST(FlashHeader, DuplicateNamesAreNumbered)
{
    BuildReport report;
    for (int n = 1; n <= 5; ++n) {
        IconReport icon;
        icon.number = n;
        icon.status = IconOutcome::Stored;
        icon.description = n == 3 ? QStringLiteral("Logo 2") : QStringLiteral("logo");
        report.icons.push_back(icon);
    }
    report.icons[3].status = IconOutcome::Missing; // not stored: no name taken
    EXPECT_EQ(iconMacroNames(report),
              (std::vector<QString>{QStringLiteral("LOGO"), QStringLiteral("LOGO_2"),
                                    QStringLiteral("LOGO_2_2"), QStringLiteral("LOGO_3")}));
}

// Descriptions are the user's text: whatever they hold, the comments stay comments.
TEST(FlashHeader, DescriptionsCannotEndTheirComment)
{
    BuildReport report;
    IconReport icon;
    icon.number = 1;
    icon.status = IconOutcome::Stored;
    // Holds a comment end, a comment start, a line break before a directive, and a trailing
    // backslash, which in C would join the next line to this one.
    icon.description = QStringLiteral("a*/b/*c\n#error x\\");
    report.icons.push_back(icon);
    const QByteArray header = flashMapHeader(report);
    EXPECT_FALSE(header.contains("a*/b")) << header.toStdString();
    EXPECT_FALSE(header.contains("b/*c"));
    EXPECT_FALSE(header.contains("\n#error"));
    // The icon's offset is left at its default of 0, so its address is the start of the data area.
    // The macro with the description in its name refers to the numbered one instead of repeating
    // the value.
    EXPECT_TRUE(header.contains("#define TESSAROM_ICON_1_ADDR 0x00010000u\n"));
    EXPECT_TRUE(
        header.contains("#define TESSAROM_ICON_A__B__C__ERROR_X__ADDR TESSAROM_ICON_1_ADDR\n"));
}

namespace {

// What the map tests need to know of an SVG, gathered in a single reading so that they do not
// depend on its exact markup.
struct SvgFacts
{
    bool wellFormed = false;
    std::map<int, QString> iconTitles; // data-icon -> title
    int iconGroups = 0;
    QStringList texts;
};

// Walks the SVG once and remembers which kind of element it is in. A title counts for an icon only
// while the reader is inside a group that carries data-icon; a title elsewhere is passed over.
SvgFacts readSvg(const QByteArray& svg)
{
    SvgFacts facts;
    QXmlStreamReader xml(svg);
    int icon = 0;
    bool inTitle = false;
    bool inText = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("g")) {
                // A group without the attribute gives an empty value, which toInt() turns into 0,
                // the mark for "no icon". Icon numbers start at 1, so the two cannot be confused.
                icon = xml.attributes().value(QLatin1String("data-icon")).toInt();
                if (icon != 0)
                    ++facts.iconGroups;
            }
            inTitle = name == QLatin1String("title");
            inText = name == QLatin1String("text");
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            if (inTitle && icon != 0)
                facts.iconTitles[icon] = xml.text().toString();
            if (inText)
                facts.texts << xml.text().toString();
        } else if (xml.isEndElement()) {
            // The end of any element ends the title or text. A closing group also clears the icon
            // number, so groups are taken not to lie inside an icon's group.
            inTitle = inText = false;
            if (xml.name() == QLatin1String("g"))
                icon = 0;
        }
    }
    // atEnd() also turns true at the first error, so the loop stops on broken XML as well, and
    // hasError() tells the two endings apart.
    facts.wellFormed = !xml.hasError();
    return facts;
}

} // namespace

TEST(FlashMap, OneTitledBlockPerStoredPictureAndTheTotals)
{
    const BuildReport& report = sharedOutcome().report;
    const QByteArray svg = flashMapSvg(layOutFlashMap(report));
    const SvgFacts facts = readSvg(svg);
    ASSERT_TRUE(facts.wellFormed) << svg.toStdString();
    // The count is of groups with a nonzero data-icon, so the blocks that are not pictures do not
    // add to it.
    EXPECT_EQ(facts.iconGroups, 4); // icons 1, 6, 7, 8
    EXPECT_EQ(facts.iconTitles.at(1), QStringLiteral("icon 1 logo, 10,000 bytes at 0x10000"));
    // Icon 6 follows the 10,000 bytes of icon 1, and 0x10000 + 0x2710 is 0x12710.
    EXPECT_EQ(facts.iconTitles.at(6), QStringLiteral("icon 6 mono, 4 bytes at 0x12710"));
    EXPECT_EQ(facts.iconTitles.count(9), 0u);
    // Joined with line breaks so that a search does not depend on which text element holds a
    // figure, and cannot match across two of them.
    const QString legend = facts.texts.join(QLatin1Char('\n'));
    // 10,000 + 2 x 4,147,200 = 8,304,400 bytes of colour pictures. With the 4 bytes of the 1-bit
    // picture, 18,668 of 8,323,072 stay free.
    EXPECT_TRUE(legend.contains(QStringLiteral("RGB565 pictures: 3, 8,304,400 bytes")))
        << legend.toStdString();
    EXPECT_TRUE(legend.contains(QStringLiteral("1-bit pictures: 1, 4 bytes")));
    EXPECT_TRUE(legend.contains(QStringLiteral("Free: 18,668 bytes")));
    EXPECT_TRUE(legend.contains(QStringLiteral("Picture table: 65,536 bytes")));
    EXPECT_TRUE(legend.contains(report.reportLine));
}

TEST(FlashMap, SameBuildSameBytes)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.png"), picgen::pngFile(test::pattern(30, 20), {}));
    project.icon(2, QStringLiteral("b.bmp"), picgen::bmp1(8, 3, {1, 2, 3}, {0, 0, 0}, {9, 9, 9}));
    // Angle brackets, ampersand and quotes have to be escaped in the SVG. The XML reader undoes
    // that, so the title is compared with the plain text below.
    project.image().setIconDescription(1, QStringLiteral("<a & \"b\">"));
    QByteArray svgs[2];
    for (QByteArray& svg : svgs) {
        // A new rig for each round, so equal bytes mean that the map depends on the project and
        // not on what an earlier build left behind.
        PictureRig rig;
        const FlashBuildResult result =
            runFlashBuild(rig.ctx, rig.descriptor, project.image(), project.root());
        svg = flashMapSvg(layOutFlashMap(
            makeBuildReport(project.image(), *rig.flash, result, QStringLiteral("x.bin"))));
    }
    EXPECT_EQ(svgs[0], svgs[1]);
    const SvgFacts facts = readSvg(svgs[0]);
    ASSERT_TRUE(facts.wellFormed);
    EXPECT_EQ(facts.iconTitles.at(1), QStringLiteral("icon 1 <a & \"b\">, 1,200 bytes at 0x10000"));
}

// Descriptions that UTF-8 or XML 1.0 cannot carry as they are: the map stays well formed,
// the text shows what it can, and the icons after it keep their names.
TEST(FlashMap, EveryDescriptionGivesWellFormedSvg)
{
    // The shown text is what a reader gets back. Half a surrogate pair becomes one U+FFFD, a whole
    // pair is kept, and the two control characters become one space each.
    const struct
    {
        const char* name;
        QString description;
        QString shown;
    } cases[] = {
        {"lone high surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
         QStringLiteral("a\uFFFDb")},
        {"lone low surrogate at the end", QStringLiteral("a") + QChar(0xDC00),
         QStringLiteral("a\uFFFD")},
        {"high surrogate before a letter", QString(QChar(0xDBFF)) + QStringLiteral("x"),
         QStringLiteral("\uFFFDx")},
        {"pair kept", QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600")},
        {"control characters", QStringLiteral("a\x01\rb"), QStringLiteral("a  b")},
    };
    TestProject project;
    project.icon(1, QStringLiteral("a.png"), picgen::pngFile(test::pattern(4, 2), {}));
    project.icon(2, QStringLiteral("b.png"), picgen::pngFile(test::pattern(4, 2), {}));
    project.image().setIconDescription(2, QStringLiteral("second"));
    PictureRig rig;
    // One build serves all cases: the description does not change the stored pictures, so just the
    // report and the map are made again.
    const FlashBuildResult result =
        runFlashBuild(rig.ctx, rig.descriptor, project.image(), project.root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project.image().setIconDescription(1, c.description);
        const QByteArray svg = flashMapSvg(layOutFlashMap(
            makeBuildReport(project.image(), *rig.flash, result, QStringLiteral("x.bin"))));
        const SvgFacts facts = readSvg(svg);
        ASSERT_TRUE(facts.wellFormed) << svg.toStdString();
        EXPECT_EQ(facts.iconTitles.at(1),
                  QStringLiteral("icon 1 ") + c.shown + QStringLiteral(", 16 bytes at 0x10000"));
        // 4 x 2 pixels of two bytes are 16 bytes, so the second picture starts at 0x10010. Its
        // title shows that a bad description before it did no harm to what follows.
        EXPECT_EQ(facts.iconTitles.at(2), QStringLiteral("icon 2 second, 16 bytes at 0x10010"));
    }
}

TEST(FlashMap, PicturesWinTheHitTestAndTinyOnesStillShow)
{
    const FlashMapLayout map = layOutFlashMap(sharedOutcome().report);
    for (const MapBlock& block : map.blocks) {
        ASSERT_FALSE(block.rects.empty()) << block.title.toStdString();
        const MapRect& r = block.rects.front();
        // To scale, the 4 bytes of icon 6 would be next to nothing in a map of 8 MiB, so a
        // picture's block has a least width of 1.
        EXPECT_GE(r.width, block.icon != 0 ? 1.0 : 0.0);
        const MapBlock* hit = map.blockAt(r.x + r.width / 2, r.y + r.height / 2);
        ASSERT_NE(hit, nullptr);
        // The centre of another block may lie under a widened picture, which then wins. For such a
        // block it is enough that something is hit.
        if (block.icon != 0) {
            EXPECT_EQ(hit->icon, block.icon) << block.title.toStdString();
        }
    }
    EXPECT_EQ(map.blockAt(-5, -5), nullptr);
}
