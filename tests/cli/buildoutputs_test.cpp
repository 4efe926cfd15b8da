// SPDX-License-Identifier: MIT
#include "clirun.h"
#include "testproject.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

CliRun runCliWith(const QStringList& args)
{
    return tessarom::test::runCli(QStringLiteral(TESSAROM_CLI), args);
}

QString demoFolder()
{
    return QStringLiteral(TESSAROM_BINARY_DIR "/examples/demo");
}

// A parse error is recorded as a failure but does not stop the test: the object returned is then
// empty and lookups in it give default values.
QJsonObject parseObject(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return doc.object();
}

// Puts four bytes together, low byte first in the array, starting from the highest: 40 E8 00 00
// gives 0, 0, 0xE8 and then 0xE840, or 59,456. The caller makes sure that at + 3 is within the
// array.
std::uint32_t get32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    // char may be signed, so without the cast a byte such as 0xE8 would be extended with ones and
    // spoil the upper bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

std::uint16_t get16(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// Runs the Debian python3-jsonschema validator over the report with the schema in docs/.
QString schemaErrors(const QByteArray& json)
{
    QProcess p;
    // With -c the schema path becomes sys.argv[1], and the report comes in on stdin. The schema is
    // itself checked before it is used, so a broken schema is reported and does not let reports
    // pass.
    p.start(QStringLiteral(TESSAROM_PYTHON3),
            {QStringLiteral("-c"),
             QStringLiteral("import json, sys, jsonschema\n"
                            "schema = json.load(open(sys.argv[1]))\n"
                            "jsonschema.Draft7Validator.check_schema(schema)\n"
                            "jsonschema.validate(json.load(sys.stdin), schema)\n"),
             QStringLiteral(TESSAROM_SOURCE_DIR "/docs/build-report.schema.json")});
    p.write(json);
    // json.load reads to the end of stdin, so the channel has to be closed or the script would
    // wait until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("validator hung");
    // A Python exception ends the script with a non-zero code and a traceback on stderr, which
    // becomes the result; an empty string means the report is valid.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    return {};
}

// Every stored icon of the report against the image file: its table entry and its bytes.
void expectReportMatchesImage(const QJsonObject& report, const QByteArray& image)
{
    // The image is a table of 65,536 bytes, with 16 bytes for each icon number, followed by
    // finalAddr bytes of pixel data. For the demo, 0xE840 gives 65,536 + 59,456 = 124,992 bytes.
    const std::uint32_t finalAddr =
        static_cast<std::uint32_t>(report.value(QLatin1String("finalAddr")).toInteger());
    // The size comes first because the reads below do not check their range. ASSERT leaves this
    // helper alone; the calling test goes on.
    ASSERT_EQ(image.size(), 65536 + qsizetype{finalAddr});
    // Entry 0 has the final address where the entries of icons have their offset.
    EXPECT_EQ(get32(image, 12), finalAddr);
    std::uint32_t next = 0;
    for (const QJsonValue& value : report.value(QLatin1String("icons")).toArray()) {
        const QJsonObject icon = value.toObject();
        // Icons of other statuses take no pixel data, so they are skipped without moving next.
        if (icon.value(QLatin1String("status")).toString() != QLatin1String("stored"))
            continue;
        const int n = icon.value(QLatin1String("number")).toInt();
        const qsizetype entry = 16 * n;
        const auto field = [&icon](const char* key) {
            return static_cast<std::uint32_t>(icon.value(QLatin1String(key)).toInteger());
        };
        EXPECT_EQ(get16(image, entry), n);
        EXPECT_EQ(get16(image, entry + 6), field("height")) << "icon " << n;
        EXPECT_EQ(get16(image, entry + 8), field("width")) << "icon " << n;
        const bool mono =
            icon.value(QLatin1String("pixelFormat")).toString() == QLatin1String("mono1");
        EXPECT_EQ(static_cast<std::uint8_t>(image[entry + 11]), mono ? 0x80 : 0x00) << "icon " << n;
        EXPECT_EQ(get32(image, entry + 12), field("offset")) << "icon " << n;
        // offset counts from the end of the table and address from the start of the image, so they
        // differ by the table's 0x10000 bytes.
        EXPECT_EQ(field("address"), field("offset") + 0x10000u);
        const std::uint32_t pixels = field("width") * field("height");
        // Mono pictures take one bit a pixel, others two bytes: 16 x 2 in mono is 32 / 8 = 4
        // bytes, 100 x 50 in colour is 10,000.
        EXPECT_EQ(field("size"), mono ? pixels / 8 : pixels * 2) << "icon " << n;
        EXPECT_EQ(field("offset"), next) << "icon " << n; // back to back in icon order
        next = field("offset") + field("size");
        EXPECT_LE(qsizetype{field("address") + field("size")}, image.size());
    }
    // The last stored icon has to end exactly at finalAddr, with no pixel data unaccounted for;
    // with no stored icon both have to be 0.
    EXPECT_EQ(next, finalAddr);
}

// A copy of the demo project in a temporary folder of its own, so a test can write outputs beside
// the project and have them removed with it.
struct DemoCopy
{
    DemoCopy()
    {
        for (const QString& rel :
             {QStringLiteral("varnholt.pa"), QStringLiteral("Tessarom/pics")}) {
            const QString from = demoFolder() + QLatin1Char('/') + rel;
            // A folder is copied without its subfolders. mkpath also makes Tessarom on the way to
            // Tessarom/pics, which is needed because QFile::copy does not create folders.
            if (QFileInfo(from).isDir()) {
                QDir().mkpath(path(rel));
                for (const QString& name : QDir(from).entryList(QDir::Files))
                    QFile::copy(from + QLatin1Char('/') + name,
                                path(rel + QLatin1Char('/') + name));
            } else {
                QFile::copy(from, path(rel));
            }
        }
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QTemporaryDir dir;
};

} // namespace

// The demo project with every output at once: the JSON on stdout, the report line on stderr.
TEST(CliBuildOutputs, DemoReportHeaderAndMap)
{
    DemoCopy demo;
    const CliRun r = runCliWith(
        {QStringLiteral("build"), QStringLiteral("--project"),
         demo.path(QStringLiteral("varnholt.pa")), QStringLiteral("--root"),
         demo.path(QStringLiteral("Tessarom")), QStringLiteral("--output"),
         demo.path(QStringLiteral("flash.bin")), QStringLiteral("--report"), QStringLiteral("-"),
         QStringLiteral("--header"), demo.path(QStringLiteral("icons.h")), QStringLiteral("--map"),
         demo.path(QStringLiteral("map.svg")), QStringLiteral("--max-fill"), QStringLiteral("50")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // 0xE840 is 59,456 bytes; of 8,388,608 that is 0.7088%, printed as 0.71% and far below the
    // limit of 50 given with --max-fill.
    EXPECT_EQ(r.err, QByteArray("Final Addr:E840,Memory used 0.71%\n"));
    EXPECT_EQ(schemaErrors(r.out), QString());
    const QJsonObject report = parseObject(r.out);
    EXPECT_EQ(report.value(QLatin1String("icons")).toArray().size(), 5);
    expectReportMatchesImage(report, readAll(demo.path(QStringLiteral("flash.bin"))));
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("map.svg")))
                    .contains("<title>icon 1 logo, 12,288 bytes at 0x10000</title>"));
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("icons.h")))
                    .contains("#define TESSAROM_ICON_LOGO_ADDR TESSAROM_ICON_1_ADDR\n"));
}

namespace {

// One icon of every status; icon 1's first pixel is known.
struct EveryStatusProject
{
    EveryStatusProject()
    {
        project.icon(1, QStringLiteral("logo.bmp"), picgen::bmp24(test::pattern(100, 50)));
        project.icon(2, QString(), {});
        // An empty byte array adds no picture file: gone.bmp stays missing, while icons 7 and 8
        // share the big.bmp that icon 6 brings.
        project.icon(3, QStringLiteral("gone.bmp"), {});
        project.icon(4, QStringLiteral("bad.jpg"), QByteArray("not a jpeg"));
        project.icon(5, QStringLiteral("mono.bmp"),
                     picgen::bmp1(16, 2, {0xF0, 0x0F, 0xAA, 0x55}, {0, 0, 0}, {255, 255, 255}));
        // One copy takes 1920 * 1080 * 2 = 4,147,200 bytes. Two copies fit in 8,388,608 bytes with
        // 94,208 to spare, which covers the small pictures as well; a third does not, so icon 8 is
        // the one refused.
        const QByteArray big = picgen::bmp24(picgen::Picture(1920, 1080, {1, 2, 3}));
        project.icon(6, QStringLiteral("big.bmp"), big);
        project.icon(7, QStringLiteral("big.bmp"), {});
        project.icon(8, QStringLiteral("big.bmp"), {});
        // Icons 1 and 5 differ in case alone and 6 to 8 not at all, so the header has to make
        // their macro names distinct: LOGO and LOGO_2, BIG and BIG_2.
        const char* names[] = {"logo", "none", "gone", "bad jpeg", "Logo", "big", "big", "big"};
        for (int n = 1; n <= 8; ++n)
            project.image().setIconDescription(n, QString::fromLatin1(names[n - 1]));
        file = project.save();
    }

    QStringList args(const QStringList& more) const
    {
        return QStringList{QStringLiteral("build"),
                           QStringLiteral("--project"),
                           file,
                           QStringLiteral("--root"),
                           project.root(),
                           QStringLiteral("--output"),
                           project.folder().path(QStringLiteral("image.bin"))} +
               more;
    }

    TestProject project;
    QString file;
};

} // namespace

TEST(CliBuildOutputs, ReportOfEveryStatusFitsTheSchemaAndTheImage)
{
    EveryStatusProject p;
    const QString json = p.project.folder().path(QStringLiteral("report.json"));
    const CliRun r = runCliWith(p.args({QStringLiteral("--report"), json}));
    // Missing, undecodable and refused pictures do not make the build fail here, because --strict
    // is not given.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Final Addr:")); // the report line stays on stdout
    const QByteArray bytes = readAll(json);
    EXPECT_EQ(schemaErrors(bytes), QString());
    const QJsonObject report = parseObject(bytes);
    QStringList statuses;
    for (const QJsonValue& icon : report.value(QLatin1String("icons")).toArray())
        statuses << icon.toObject().value(QLatin1String("status")).toString();
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("stored"), QStringLiteral("noPicture"),
                                     QStringLiteral("missing"), QStringLiteral("notDecoded"),
                                     QStringLiteral("stored"), QStringLiteral("stored"),
                                     QStringLiteral("stored"), QStringLiteral("refused")}));
    const QByteArray image = readAll(p.project.folder().path(QStringLiteral("image.bin")));
    expectReportMatchesImage(report, image);
    // Icon 1's first pixel (8x, 4y, 100 at 0, 0) at its address, low byte first.
    EXPECT_EQ(get16(image, 0x10000), test::Rgb565(0, 0, 100));
}

// The header compiles as C99 with every warning an error, and its values are the image's.
TEST(CliBuildOutputs, HeaderCompilesAndAgreesWithTheReport)
{
    // The test writes a C program and, alongside, the text it should print according to the
    // report. Compiling, running and comparing then checks the macros as a C compiler reads them,
    // not as text.
    EveryStatusProject p;
    const QString header = p.project.folder().path(QStringLiteral("icons.h"));
    const CliRun r = runCliWith(p.args(
        {QStringLiteral("--header"), header, QStringLiteral("--report"), QStringLiteral("-")}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject report = parseObject(r.out);

    // Included twice to prove the guard; prints what the firmware would see.
    QByteArray program =
        "#include <stdio.h>\n#include \"icons.h\"\n#include \"icons.h\"\n"
        "int main(void) {\n"
        "    printf(\"table %lu %lu %lu\\n\", (unsigned long)TESSAROM_TABLE_ADDR,"
        " (unsigned long)TESSAROM_TABLE_ENTRY_SIZE, (unsigned long)TESSAROM_FINAL_ADDR);\n";
    QByteArray expected = "table 0 16 " +
                          QByteArray::number(report.value(QLatin1String("finalAddr")).toInteger()) +
                          '\n';
    const std::pair<int, const char*> names[] = {
        {1, "LOGO"}, {5, "LOGO_2"}, {6, "BIG"}, {7, "BIG_2"}};
    for (const auto& [n, name] : names) {
        const QJsonObject icon = report.value(QLatin1String("icons")).toArray()[n - 1].toObject();
        // Each icon is printed twice, through its number and through its name, and both lines have
        // to show the same values.
        for (const QByteArray& prefix :
             {"TESSAROM_ICON_" + QByteArray::number(n), "TESSAROM_ICON_" + QByteArray(name)}) {
            program += "    printf(\"%lu %lu %lu %lu\\n\", (unsigned long)" + prefix +
                       "_ADDR, (unsigned long)" + prefix + "_SIZE, (unsigned long)" + prefix +
                       "_WIDTH, (unsigned long)" + prefix + "_HEIGHT);\n";
            // The keys have to follow the order of the macros in the printf above; height is the
            // last one and ends the line.
            for (const char* key : {"address", "size", "width", "height"})
                expected += QByteArray::number(icon.value(QLatin1String(key)).toInteger()) +
                            (QByteArray(key) == "height" ? '\n' : ' ');
        }
    }
    // Absent macros cannot be printed, so the preprocessor checks them: had the header defined one
    // for refused icon 8 or for icon 2, which has no picture, the compilation would stop.
    program += "#ifdef TESSAROM_ICON_8_ADDR\n#error refused icon defined\n#endif\n"
               "#ifdef TESSAROM_ICON_NONE_ADDR\n#error icon without picture defined\n#endif\n"
               "    return 0;\n}\n";
    const QString source = p.project.folder().path(QStringLiteral("main.c"));
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(program);
    // Closing flushes the source to disk before the compiler reads it.
    out.close();
    const QString binary = p.project.folder().path(QStringLiteral("main"));
    QProcess cc;
    // main.c lies beside icons.h, so the quoted include finds it without an include path.
    cc.start(QStringLiteral("cc"),
             {QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
              QStringLiteral("-Werror"), QStringLiteral("-o"), binary, source});
    ASSERT_TRUE(cc.waitForFinished(60000));
    ASSERT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString()
                                << readAll(header).toStdString();
    QProcess run;
    run.start(binary, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.readAllStandardOutput(), expected);
}

struct FillRow
{
    const char* name;
    bool missingPicture; // a picture that is not stored
    bool strict;
    const char* maxFill; // nullptr: not given
    // 0 is success, 2 a bad argument, 3 a picture not stored under --strict, 4 a fill above
    // --max-fill; 3 goes before 4.
    int status;
};

class CliBuildFill : public ::testing::TestWithParam<FillRow>
{
};

// One 100 x 50 picture: 10,000 bytes, 0.12% of the image.
TEST_P(CliBuildFill, StatusAndPriority)
{
    const FillRow& row = GetParam();
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(100, 50)));
    if (row.missingPicture)
        project.icon(2, QStringLiteral("gone.bmp"), {});
    const QString file = project.save();
    QStringList args{QStringLiteral("build"),
                     QStringLiteral("--project"),
                     file,
                     QStringLiteral("--root"),
                     project.root(),
                     QStringLiteral("--output"),
                     project.folder().path(QStringLiteral("image.bin"))};
    if (row.strict)
        args << QStringLiteral("--strict");
    if (row.maxFill)
        args << QStringLiteral("--max-fill") << QString::fromLatin1(row.maxFill);
    const CliRun r = runCliWith(args);
    EXPECT_EQ(r.status, row.status) << r.err.toStdString();
    const bool written = !readAll(project.folder().path(QStringLiteral("image.bin"))).isEmpty();
    // Only a bad argument keeps the image from being written in these rows; with 3 and 4 it is
    // there in spite of the failure status.
    EXPECT_EQ(written, row.status != 2);
    const bool over = r.err.contains("exceeds --max-fill");
    // The message is expected even where --strict decides the status: strictAndOverGivesStrict
    // ends with 3 and still says the limit is exceeded. maxFill is tested first because it may be
    // null.
    EXPECT_EQ(over, row.status == 4 ||
                        (row.status == 3 && row.maxFill && QByteArray(row.maxFill) == "0.1"));
    if (over) {
        // 0.1% of 8,388,608 is 8,388.6, shown rounded down; the other limit that is exceeded in
        // the rows is 0.
        const QByteArray limit =
            QByteArray(row.maxFill) == "0.1" ? "0.1% (8,388 bytes)" : "0% (0 bytes)";
        EXPECT_TRUE(r.err.contains(
            "image.bin: memory used 0.12% (10,000 bytes) exceeds --max-fill " + limit))
            << r.err.toStdString();
    }
}

// 10,000 of 8,388,608 bytes are 0.119209289...%, so a limit of 0.11920929 lies just above the fill
// and must not count as exceeded. Many number parsers accept nan and inf, so these get rows
// besides half.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliBuildFill,
    ::testing::Values(FillRow{"underTheLimit", false, false, "50", 0},
                      FillRow{"overTheLimit", false, false, "0.1", 4},
                      FillRow{"overWithAMissingPictureNotStrict", true, false, "0.1", 4},
                      FillRow{"strictAndOverGivesStrict", true, true, "0.1", 3},
                      FillRow{"strictOnly", true, true, nullptr, 3},
                      FillRow{"strictUnderTheLimit", true, true, "50", 3},
                      FillRow{"strictNothingMissingOver", false, true, "0.1", 4},
                      FillRow{"exactlyAtTheLimitIsNotOver", false, false, "0.11920929", 0},
                      FillRow{"zeroLimit", false, false, "0", 4},
                      FillRow{"notANumber", false, false, "half", 2},
                      FillRow{"negative", false, false, "-1", 2},
                      FillRow{"beyondAHundred", false, false, "100.5", 2},
                      FillRow{"nan", false, false, "nan", 2},
                      FillRow{"infinity", false, false, "inf", 2}),
    [](const ::testing::TestParamInfo<FillRow>& p) { return std::string(p.param.name); });

// With no icons the fill is 0 bytes, and 0 is not above a limit of 0: being over means strictly
// more than the limit.
TEST(CliBuildFill, EmptyBuildIsNeverOver)
{
    TestProject project;
    const QString file = project.save();
    const CliRun r =
        runCliWith({QStringLiteral("build"), QStringLiteral("--project"), file,
                    QStringLiteral("--output"), project.folder().path(QStringLiteral("e.bin")),
                    QStringLiteral("--max-fill"), QStringLiteral("0")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

struct ClashRow
{
    const char* name;
    QStringList extra; // %P: the project file, %O: the image, %D: the folder
};

class CliBuildOutputClash : public ::testing::TestWithParam<ClashRow>
{
};

// Outputs that would overwrite the project, the image or each other are refused before
// anything is written.
TEST_P(CliBuildOutputClash, RefusedUntouched)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(4, 4)));
    const QString file = project.save();
    const QByteArray before = readAll(file);
    const QString image = project.folder().path(QStringLiteral("image.bin"));
    QStringList args{QStringLiteral("build"), QStringLiteral("--project"), file,
                     QStringLiteral("--output"), image};
    // The loop variable is a copy, because replace() changes the string in place and the
    // parameters are const. The row with %D/./varnholt.pa spells the project file in another way,
    // which is equal only after the path is resolved.
    for (QString a : GetParam().extra) {
        a.replace(QLatin1String("%P"), file);
        a.replace(QLatin1String("%O"), image);
        a.replace(QLatin1String("%D"), project.root());
        args << a;
    }
    const CliRun r = runCliWith(args);
    // Status 2 is the one for bad usage. The image must be absent below although nothing is wrong
    // with its own path: one clash refuses the whole run.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(QFileInfo::exists(image));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CliBuildOutputClash,
    ::testing::Values(ClashRow{"reportOverTheProject",
                               {QStringLiteral("--report"), QStringLiteral("%P")}},
                      ClashRow{"mapOverTheImage", {QStringLiteral("--map"), QStringLiteral("%O")}},
                      ClashRow{"headerOverTheProjectByAnotherName",
                               {QStringLiteral("--header"), QStringLiteral("%D/./varnholt.pa")}},
                      ClashRow{"reportAndMapOneFile",
                               {QStringLiteral("--report"), QStringLiteral("%D/x"),
                                QStringLiteral("--map"), QStringLiteral("%D/x")}},
                      ClashRow{"twoOnStdout",
                               {QStringLiteral("--report"), QStringLiteral("-"),
                                QStringLiteral("--header"), QStringLiteral("-")}},
                      ClashRow{"emptyName",
                               {
                                   QStringLiteral("--map="),
                               }}),
    [](const ::testing::TestParamInfo<ClashRow>& p) { return std::string(p.param.name); });

// The same SVG for the same build, and no output file left behind when one cannot be written.
TEST(CliBuildOutputs, MapIsDeterministicAndAFailedWriteSaysWhy)
{
    EveryStatusProject p;
    const QString svg = p.project.folder().path(QStringLiteral("map.svg"));
    ASSERT_EQ(runCliWith(p.args({QStringLiteral("--map"), svg})).status, 0);
    const QByteArray first = readAll(svg);
    // The second run writes over the first map, which shows both that an existing map is replaced
    // and that nothing in it changes from run to run.
    ASSERT_EQ(runCliWith(p.args({QStringLiteral("--map"), svg})).status, 0);
    EXPECT_EQ(readAll(svg), first);
    const CliRun r = runCliWith(p.args(
        {QStringLiteral("--map"), p.project.folder().path(QStringLiteral("no/such/dir/map.svg"))}));
    // 1 is a failure of the file system, unlike the 2 for bad usage; the path in the message tells
    // which output failed.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no/such/dir/map.svg")) << r.err.toStdString();
    // A folder where the map should go is left as it is.
    const QString folder = p.project.folder().path(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const CliRun d = runCliWith(p.args({QStringLiteral("--map"), folder}));
    EXPECT_EQ(d.status, 1);
    EXPECT_TRUE(d.err.contains(folder.toUtf8())) << d.err.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The panel's own colours: a grey ramp 0..15 comes back in four steps of green.
TEST(CliRenderColours, GreyRampInFourSteps)
{
    TestProject project;
    picgen::Picture ramp(16, 1);
    for (int v = 0; v < 16; ++v)
        ramp.set(v, 0,
                 {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                  static_cast<std::uint8_t>(v), 255});
    project.icon(1, QStringLiteral("ramp.bmp"), picgen::bmp24(ramp));
    const QString file = project.save();
    const QString plain = project.folder().path(QStringLiteral("plain.png"));
    const QString device = project.folder().path(QStringLiteral("device.png"));
    const QStringList args{
        QStringLiteral("render"),     QStringLiteral("--project"), file,
        QStringLiteral("--lcd-type"), QStringLiteral("0"),         QStringLiteral("--icon"),
        QStringLiteral("1"),          QStringLiteral("--output")};
    ASSERT_EQ(runCliWith(args + QStringList{plain}).status, 0);
    ASSERT_EQ(runCliWith(args + QStringList{device, QStringLiteral("--device-colours")}).status, 0);
    const QImage before(plain);
    const QImage after(device);
    for (int v = 0; v < 16; ++v) {
        // Without --device-colours the greys come back exact, so the differences below come from
        // that option and not from decoding or rendering.
        EXPECT_EQ(before.pixel(v, 0), qRgb(v, v, v));
        // Red and blue keep steps of 8 and green steps of 4, rounded down: grey 13 becomes 8, 12,
        // 8 and grey 5 becomes 0, 4, 0.
        const int rb = v < 8 ? 0 : 8;
        EXPECT_EQ(after.pixel(v, 0), qRgb(rb, v / 4 * 4, rb)) << "grey " << v;
    }
    // The ramp covers just 16 x 1 pixels, so this one is background. Cutting to steps alone would
    // give 248, 252, 248; white has to come back as full 255.
    EXPECT_EQ(after.pixel(50, 50), qRgb(255, 255, 255)); // white stays white
}
