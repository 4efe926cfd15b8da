// SPDX-License-Identifier: MIT
// The image forms firmware builds take (S-records, placed HEX, a padded image, a C array),
// its checksums, and the make rule, each checked with the tool a firmware build uses.
#include "cli/depfile.h"
#include "clirun.h"
#include "testproject.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::readAll;

namespace {

// Builds images of the demo project with the real program and checks them with the tools that
// would consume them. A Demo copies the project into a temporary folder, runs the build there
// through runProgram(), and keeps the plain binary as the reference the other forms are compared
// with. The tests of the make rule use DependencyFolder, a Demo with an awkward root name and file
// times set by hand, and let make and ninja decide whether to build again. The escaping of names
// is also tested directly, without a process. A test whose external tool is not installed is
// skipped.
const QString kCli = QStringLiteral(TESSAROM_CLI);

struct Ran
{
    // Stays -1 when the program did not start, did not end in time or crashed, so it cannot be
    // mistaken for an exit status.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both streams. Without a folder it runs in the working
// directory of the test itself.
Ran runProgram(const QString& program, const QStringList& args, const QString& folder = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    Ran r;
    // After two minutes the default result is returned with both texts empty; the destructor of
    // QProcess then kills a program that is still running.
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The tool's full path; empty when it is not installed.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Looks the tool up and declares a variable with its path. GTEST_SKIP() returns from the function
// it stands in, so the macro belongs directly in the body of a test. It expands to more than one
// statement and cannot be the sole body of an unbraced if.
#define REQUIRE_TOOL(var, name)                                                                    \
    const QString var = tool(name);                                                                \
    if (var.isEmpty())                                                                             \
        GTEST_SKIP() << name << " is not installed (scripts/deps.sh installs it)";

// The demo project in a folder of its own, the build run there with relative names.
struct Demo
{
    Demo()
    {
        const QString from = QStringLiteral(TESSAROM_BINARY_DIR "/examples/demo");
        // QFile::copy() does not create folders, so the target folder has to exist before the
        // first copy.
        QDir().mkpath(path(QStringLiteral("Tessarom/pics")));
        QFile::copy(from + QStringLiteral("/varnholt.pa"), path(QStringLiteral("varnholt.pa")));
        for (const QString& name :
             QDir(from + QStringLiteral("/Tessarom/pics")).entryList(QDir::Files))
            QFile::copy(from + QStringLiteral("/Tessarom/pics/") + name,
                        path(QStringLiteral("Tessarom/pics/") + name));
    }
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    // Puts the caller's options after the fixed ones. Names in them are relative to the copied
    // project's folder, where the program runs.
    Ran build(const QStringList& more) const
    {
        return runProgram(kCli,
                          QStringList{QStringLiteral("build"), QStringLiteral("--project"),
                                      QStringLiteral("varnholt.pa"), QStringLiteral("--root"),
                                      QStringLiteral("Tessarom")} +
                              more,
                          dir.path());
    }
    // The plain .bin of the demo, built once.
    QByteArray bin() const
    {
        // Emptiness marks "not built yet", so a build that failed is tried again at the next call.
        if (m_bin.isEmpty()) {
            const Ran r = build({QStringLiteral("-o"), QStringLiteral("plain.bin")});
            // An ASSERT cannot be used in a function that returns a value. After a failure the
            // empty array goes back to the test, whose comparisons then fail as well.
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            m_bin = readAll(path(QStringLiteral("plain.bin")));
        }
        return m_bin;
    }
    // Removed with its content when the Demo goes, so a path taken from it must not be used for
    // longer than that.
    QTemporaryDir dir;

private:
    // Mutable so that the const bin() can fill it at the first call.
    mutable QByteArray m_bin;
};

// Text that is not JSON gives an empty object, so a broken report shows up as missing values in
// the checks of the caller.
QJsonObject parseJson(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Each written form, read back by srec_cat and by objcopy, gives the .bin byte for byte.
TEST(FirmwareForms, SrecCatAndObjcopyGiveTheBinBack)
{
    REQUIRE_TOOL(srecCat, "srec_cat");
    REQUIRE_TOOL(objcopy, "objcopy");
    Demo demo;
    const QByteArray bin = demo.bin();
    // The image must be larger than 16 bits of address can reach. A smaller one would leave the
    // longer addresses of both text forms untested.
    ASSERT_GT(bin.size(), 65536);
    struct Case
    {
        QStringList args;
        const char* srecFormat; // srec_cat's name of the form
        const char* bfdFormat;  // objcopy's
        // Handed to srec_cat as text. It covers a start at 0, a high one, and 65544, which is
        // 65536 + 8 and so no multiple of 16 or of 64 KiB. The last one, 0xFFF00000, leaves 1 MiB
        // up to the end of the 32-bit address space.
        const char* base;
    } const cases[] = {
        {{QStringLiteral("-o"), QStringLiteral("a.srec")}, "-motorola", "srec", "0"},
        {{QStringLiteral("-o"), QStringLiteral("a.s19")}, "-motorola", "srec", "0"},
        {{QStringLiteral("-o"), QStringLiteral("a.mot"), QStringLiteral("--srec-address-bits"),
          QStringLiteral("32")},
         "-motorola",
         "srec",
         "0"},
        {{QStringLiteral("-o"), QStringLiteral("a"), QStringLiteral("--type"),
          QStringLiteral("srec"), QStringLiteral("--base"), QStringLiteral("0x90000000")},
         "-motorola",
         "srec",
         "0x90000000"},
        {{QStringLiteral("-o"), QStringLiteral("a.hex"), QStringLiteral("--base"),
          QStringLiteral("0x90000000")},
         "-intel",
         "ihex",
         "0x90000000"},
        {{QStringLiteral("-o"), QStringLiteral("a.hex"), QStringLiteral("--base"),
          QStringLiteral("65544")},
         "-intel",
         "ihex",
         "65544"},
        {{QStringLiteral("-o"), QStringLiteral("a.s37"), QStringLiteral("--base"),
          QStringLiteral("0xFFF00000")},
         "-motorola",
         "srec",
         "0xFFF00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Ran r = demo.build(c.args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // One case asks for "a" with --type srec and so gets the ending added. It is the one name
        // in the table that ends in the letter a, which is how it is told from the others.
        const QString written =
            demo.path(c.args[1].endsWith(QLatin1Char('a')) ? QStringLiteral("a.srec") : c.args[1]);
        const QString fromSrecCat = demo.path(QStringLiteral("srec_cat.bin"));
        // The negative offset moves the data back to address 0. Without it the binary file would
        // also hold the gap from 0 up to the base, gigabytes for 0x90000000.
        const Ran s = runProgram(
            srecCat, {written, QString::fromLatin1(c.srecFormat), QStringLiteral("-offset"),
                      QStringLiteral("-") + QString::fromLatin1(c.base), QStringLiteral("-o"),
                      fromSrecCat, QStringLiteral("-binary")});
        ASSERT_EQ(s.status, 0) << s.err.toStdString();
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both images in full when they
        // differ.
        EXPECT_TRUE(readAll(fromSrecCat) == bin) << "srec_cat";
        const QString fromObjcopy = demo.path(QStringLiteral("objcopy.bin"));
        // No offset is needed here: for binary output objcopy begins at the lowest address that
        // holds data.
        const Ran o = runProgram(objcopy, {QStringLiteral("-I"), QString::fromLatin1(c.bfdFormat),
                                           QStringLiteral("-O"), QStringLiteral("binary"), written,
                                           fromObjcopy});
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_TRUE(readAll(fromObjcopy) == bin) << "objcopy";
        // srec_cat checks every record's checksum and the S0 header names the tool.
        if (QByteArray(c.srecFormat) == "-motorola") {
            const QByteArray text = readAll(written);
            EXPECT_TRUE(text.startsWith("S0")) << "an S0 header first";
            // The record starts with S0, two digits of count and four of address, 8 characters,
            // and ends with two digits of checksum. So the data is the line's length less 10, from
            // position 8: a line of 50 characters holds 40 digits, which are 20 bytes.
            const QByteArray header = QByteArray::fromHex(text.mid(8, text.indexOf('\n') - 10));
            EXPECT_TRUE(header.startsWith("tessarom-cli ")) << header.toStdString();
        }
    }
}

// --pad writes 8,388,608 bytes in every form: the .bin, then 0xFF.
TEST(FirmwareForms, PadWritesTheWholeFlashInEveryForm)
{
    REQUIRE_TOOL(srecCat, "srec_cat");
    Demo demo;
    const QByteArray bin = demo.bin();
    // The expected image is put together here from the unpadded one, so the program's own padding
    // is not checked against itself.
    QByteArray padded = bin;
    padded.append(8388608 - bin.size(), static_cast<char>(0xFF));
    for (const char* type : {"bin", "hex", "srec"}) {
        SCOPED_TRACE(type);
        const QString name = QStringLiteral("padded.") + QString::fromLatin1(type);
        const Ran r = demo.build({QStringLiteral("-o"), name, QStringLiteral("--pad"),
                                  QStringLiteral("--report"), QStringLiteral("padded.json")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // The size reported is that of the image, not of the file: the HEX and S-record files are
        // text and far longer than the bytes they carry.
        EXPECT_EQ(parseJson(readAll(demo.path(QStringLiteral("padded.json"))))
                      .value(QLatin1String("imageSize"))
                      .toInteger(),
                  8388608);
        // The plain form needs no tool to read it back.
        if (QByteArray(type) == "bin") {
            EXPECT_TRUE(readAll(demo.path(name)) == padded);
            continue;
        }
        // No base was given, so the data already starts at address 0 and is converted without an
        // offset.
        const Ran s =
            runProgram(srecCat, {demo.path(name),
                                 QByteArray(type) == "hex" ? QStringLiteral("-intel")
                                                           : QStringLiteral("-motorola"),
                                 QStringLiteral("-o"), demo.path(QStringLiteral("back.bin")),
                                 QStringLiteral("-binary")});
        ASSERT_EQ(s.status, 0) << s.err.toStdString();
        EXPECT_TRUE(readAll(demo.path(QStringLiteral("back.bin"))) == padded);
    }
}

// The C array and its header compile as strict C and C++, and a program writing the array
// out gives the .bin; C and C++ objects link with each other.
TEST(FirmwareForms, CArrayCompilesAndGivesTheBinBack)
{
    REQUIRE_TOOL(cc, "cc");
    REQUIRE_TOOL(cxx, "c++");
    Demo demo;
    const QByteArray bin = demo.bin();
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "padded" : "used part");
        // The output name has no ending; --type c adds it, and the file read below is icons.c.
        QStringList args{QStringLiteral("-o"),       QStringLiteral("icons"),
                         QStringLiteral("--type"),   QStringLiteral("c"),
                         QStringLiteral("--symbol"), QStringLiteral("fw_icons"),
                         QStringLiteral("--header"), QStringLiteral("icons.h")};
        if (pad)
            args << QStringLiteral("--pad");
        const Ran r = demo.build(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QByteArray source = readAll(demo.path(QStringLiteral("icons.c")));
        // The line break in front makes sure that the definition starts its line, with no static
        // before it that would hide the array from other files.
        EXPECT_TRUE(source.contains("\nconst unsigned char fw_icons[")) << "the array's form";
        EXPECT_TRUE(source.startsWith("/* ") && source.contains("Final Addr:E840"));
        const QByteArray header = readAll(demo.path(QStringLiteral("icons.h")));
        EXPECT_TRUE(header.contains("extern const unsigned char fw_icons["));
        EXPECT_TRUE(header.contains("extern const size_t fw_icons_size;"));
        // The program takes the length from fw_icons_size, so a wrong size shows as a wrong
        // output. It returns 1 if not everything could be written.
        test::writeFile(
            demo.path(QStringLiteral("main.c")),
            "#include \"icons.h\"\n#include <stdio.h>\n"
            "int main(void)\n{\n"
            "    return fwrite(fw_icons, 1, fw_icons_size, stdout) == fw_icons_size ? 0 : 1;\n"
            "}\n");
        const QStringList c99{QStringLiteral("-std=c99"), QStringLiteral("-Wall"),
                              QStringLiteral("-Wextra"), QStringLiteral("-Werror")};
        // The option -x c++ makes the compiler read the .c files as C++, whatever their ending. As
        // it applies to the files after it, it has to stand before the file name, which compile()
        // sees to by putting the flags first.
        const QStringList cxx17{QStringLiteral("-std=c++17"), QStringLiteral("-Wall"),
                                QStringLiteral("-Werror"), QStringLiteral("-x"),
                                QStringLiteral("c++")};
        const auto compile = [&](const QString& compiler, const QStringList& flags,
                                 const QString& file, const QString& object) {
            const Ran c = runProgram(
                compiler,
                flags + QStringList{QStringLiteral("-c"), file, QStringLiteral("-o"), object},
                demo.dir.path());
            // Reported without ending the test; if an object file is missing, the link step below
            // stops it.
            EXPECT_EQ(c.status, 0) << c.err.toStdString();
        };
        compile(cc, c99, QStringLiteral("icons.c"), QStringLiteral("icons_c.o"));
        compile(cxx, cxx17, QStringLiteral("icons.c"), QStringLiteral("icons_cxx.o"));
        compile(cc, c99, QStringLiteral("main.c"), QStringLiteral("main_c.o"));
        compile(cxx, cxx17, QStringLiteral("main.c"), QStringLiteral("main_cxx.o"));
        const QByteArray expected =
            pad ? bin + QByteArray(8388608 - bin.size(), static_cast<char>(0xFF)) : bin;
        // Covers the four pairings of C and C++ objects, and links with the C++ compiler wherever
        // one of them is C++. In C++ a const object at namespace scope is local to its file unless
        // it was declared extern, so the pairs with icons_cxx.o fail to link if the array or its
        // size loses that declaration.
        for (const auto& [linker, main, array] :
             {std::tuple{cc, "main_c.o", "icons_c.o"}, std::tuple{cxx, "main_cxx.o", "icons_c.o"},
              std::tuple{cxx, "main_cxx.o", "icons_cxx.o"},
              std::tuple{cxx, "main_c.o", "icons_cxx.o"}}) {
            SCOPED_TRACE(std::string(main) + " + " + array);
            const Ran l = runProgram(linker,
                                     {QString::fromLatin1(main), QString::fromLatin1(array),
                                      QStringLiteral("-o"), QStringLiteral("writer")},
                                     demo.dir.path());
            ASSERT_EQ(l.status, 0) << l.err.toStdString();
            const Ran w = runProgram(demo.path(QStringLiteral("writer")), {});
            ASSERT_EQ(w.status, 0);
            // Standard output must be the image to the last byte, so the comparison covers the
            // array's content and its length at once.
            EXPECT_TRUE(w.out == expected);
        }
    }
}

// The report's and the header's checksums are those of the .bin form, whatever is written.
TEST(FirmwareForms, ChecksumsAreThoseOfTheBinForm)
{
    Demo demo;
    const QByteArray bin = demo.bin();
    QByteArray padded = bin;
    padded.append(8388608 - bin.size(), static_cast<char>(0xFF));
    for (const auto& [output, pad] :
         {std::pair{"sums.bin", false}, std::pair{"sums.hex", false}, std::pair{"sums.srec", true},
          std::pair{"sums.c", true}, std::pair{"sums.bin", true}}) {
        SCOPED_TRACE(std::string(output) + (pad ? " --pad" : ""));
        // The report goes to standard output and the header to a file. The output is parsed as it
        // stands, so the build may print nothing else there.
        QStringList args{QStringLiteral("-o"),       QString::fromLatin1(output),
                         QStringLiteral("--report"), QStringLiteral("-"),
                         QStringLiteral("--header"), QStringLiteral("sums.h")};
        if (pad)
            args << QStringLiteral("--pad");
        const Ran r = demo.build(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // The form written plays no part in what is expected; just the padding decides which bytes
        // are summed.
        const QByteArray& bytes = pad ? padded : bin;
        // The inner call, with no data, returns the start value zlib wants for a new checksum.
        const auto crc = static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                  static_cast<uInt>(bytes.size())));
        // Eight digits in lower case with leading zeros, so a checksum of 0x1A2B would read
        // 00001a2b.
        const QString crcText = QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
        const QJsonObject report = parseJson(r.out);
        // The names in this table end in the name of their form, so the ending can serve as the
        // expected value.
        EXPECT_EQ(report.value(QLatin1String("format")).toString(),
                  QFileInfo(QString::fromLatin1(output)).suffix());
        EXPECT_EQ(report.value(QLatin1String("imageCrc32")).toString(), crcText);
        EXPECT_EQ(report.value(QLatin1String("imageSha256")).toString(),
                  QString::fromLatin1(
                      QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        EXPECT_EQ(report.value(QLatin1String("imageSize")).toInteger(), bytes.size());
        // Hides the function tool() for the rest of this block.
        const QJsonObject tool = report.value(QLatin1String("tool")).toObject();
        EXPECT_EQ(tool.value(QLatin1String("name")).toString(), QStringLiteral("tessarom-cli"));
        EXPECT_FALSE(tool.value(QLatin1String("version")).toString().isEmpty());
        const QByteArray header = readAll(demo.path(QStringLiteral("sums.h")));
        // The digits alone are put in upper case, the 0x before them stays. The line break at the
        // end rules out further characters after the suffix u.
        EXPECT_TRUE(header.contains("#define TESSAROM_IMAGE_CRC32 0x" +
                                    crcText.toUpper().toLatin1() + "u\n"));
        // The padded size 8,388,608 is 800000 in hexadecimal, and is written as 0x00800000u.
        EXPECT_TRUE(header.contains(
            "#define TESSAROM_IMAGE_SIZE 0x" +
            QByteArray::number(bytes.size(), 16).toUpper().rightJustified(8, '0') + "u\n"));
        EXPECT_TRUE(header.contains("#define TESSAROM_TOOL_VERSION \"" +
                                    tool.value(QLatin1String("version")).toString().toLatin1() +
                                    "\"\n"));
    }
}

// Placements and names that cannot be written are usage errors, found before a file is
// written.
TEST(FirmwareForms, RefusedPlacementsAndNames)
{
    // One folder serves all cases. That works because a refused build leaves no file behind which
    // a later case could trip over.
    Demo demo;
    struct Case
    {
        QStringList args;
        // A part of the message that tells this refusal from others. For --srec-address-bits 16
        // the image is already too long at base 0; with 24 bits, the base 0xFFFFFF leaves room for
        // a single byte. With --pad, the base 0xFFF00000 has 1 MiB left for an image of 8 MiB.
        const char* says;
    } const cases[] = {
        {{QStringLiteral("--base"), QStringLiteral("0xFFFFFFFF"), QStringLiteral("-o"),
          QStringLiteral("x.hex")},
         "would pass 4 GiB"},
        {{QStringLiteral("--base"), QStringLiteral("0xFFFF8000"), QStringLiteral("-o"),
          QStringLiteral("x.srec")},
         "would pass 4 GiB"}, // the table fits, the data does not
        {{QStringLiteral("--base"), QStringLiteral("0xFFF00000"), QStringLiteral("--pad"),
          QStringLiteral("-o"), QStringLiteral("x.hex")},
         "would pass 4 GiB"},
        {{QStringLiteral("--base"), QStringLiteral("4294967296"), QStringLiteral("-o"),
          QStringLiteral("x.hex")},
         "--base must be"},
        {{QStringLiteral("--base"), QStringLiteral("-1"), QStringLiteral("-o"),
          QStringLiteral("x.hex")},
         "--base must be"},
        {{QStringLiteral("--base"), QStringLiteral("0x"), QStringLiteral("-o"),
          QStringLiteral("x.hex")},
         "--base must be"},
        {{QStringLiteral("--base"), QStringLiteral("+16"), QStringLiteral("-o"),
          QStringLiteral("x.hex")},
         "--base must be"},
        {{QStringLiteral("--base"), QStringLiteral("0x1g"), QStringLiteral("-o"),
          QStringLiteral("x.hex")},
         "--base must be"},
        {{QStringLiteral("--srec-address-bits"), QStringLiteral("16"), QStringLiteral("-o"),
          QStringLiteral("x.srec")},
         "needs longer addresses"},
        {{QStringLiteral("--srec-address-bits"), QStringLiteral("24"), QStringLiteral("--base"),
          QStringLiteral("0xFFFFFF"), QStringLiteral("-o"), QStringLiteral("x.srec")},
         "needs longer addresses"},
        {{QStringLiteral("--srec-address-bits"), QStringLiteral("8"), QStringLiteral("-o"),
          QStringLiteral("x.srec")},
         "must be 16, 24 or 32"},
        {{QStringLiteral("--symbol"), QStringLiteral("int"), QStringLiteral("-o"),
          QStringLiteral("x.c")},
         "--symbol must be a C identifier"},
        {{QStringLiteral("--symbol"), QStringLiteral("a b"), QStringLiteral("-o"),
          QStringLiteral("x.c")},
         "--symbol must be a C identifier"},
        {{QStringLiteral("--type"), QStringLiteral("elf"), QStringLiteral("-o"),
          QStringLiteral("x")},
         "--type must be bin, hex, srec or c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Ran r = demo.build(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Checks the names the cases ask for and x.bin too, so that an unknown --type does not
        // quietly fall back to the plain form.
        for (const char* name : {"x.hex", "x.srec", "x.c", "x", "x.bin"})
            EXPECT_FALSE(QFile::exists(demo.path(QString::fromLatin1(name)))) << name;
    }
}

// The ending of --output wins over --type, with a warning; --base leaves a .bin as it is.
TEST(FirmwareForms, TheEndingWinsOverType)
{
    Demo demo;
    const QByteArray bin = demo.bin();
    // Two things go against the ending here, the type and a base. The file must still be the plain
    // image, not shifted or filled up to 0x1000.
    const Ran r =
        demo.build({QStringLiteral("-o"), QStringLiteral("x.bin"), QStringLiteral("--type"),
                    QStringLiteral("hex"), QStringLiteral("--base"), QStringLiteral("0x1000")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("warning: x.bin: the ending wins over --type hex; writing bin"))
        << r.err.toStdString();
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("x.bin"))) == bin);
    // A --type the ending agrees with, or no --type, says nothing.
    for (const QStringList& args : {QStringList{QStringLiteral("-o"), QStringLiteral("y.hex"),
                                                QStringLiteral("--type"), QStringLiteral("hex")},
                                    QStringList{QStringLiteral("-o"), QStringLiteral("y.s28")}}) {
        // The first list names the type that its ending stands for, the second has the ending
        // alone; .s28 is one of the S-record endings.
        const Ran quiet = demo.build(args);
        ASSERT_EQ(quiet.status, 0);
        EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    }
    // -j is --jobs, and gives the same image.
    const Ran j = demo.build(
        {QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("-o"), QStringLiteral("j.bin")});
    ASSERT_EQ(j.status, 0) << j.err.toStdString();
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("j.bin"))) == bin);
    // Glued to its count, as make takes it.
    const Ran glued =
        demo.build({QStringLiteral("-j3"), QStringLiteral("-o"), QStringLiteral("g.bin")});
    ASSERT_EQ(glued.status, 0) << glued.err.toStdString();
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("g.bin"))) == bin);
    // Zero jobs is a usage error. The file j.bin from the run above is still there, so its absence
    // cannot be checked.
    const Ran bad = demo.build(
        {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-o"), QStringLiteral("j.bin")});
    EXPECT_EQ(bad.status, 2);
}

// An option the form written does not use is accepted with a warning, and changes nothing.
TEST(FirmwareForms, AnOptionTheFormIgnoresWarns)
{
    Demo demo;
    // Built first and kept, to be compared with a.bin after the loop.
    const QByteArray bin = demo.bin();
    struct Case
    {
        QStringList args;
        const char* warning; // nullptr: no warning
    } const cases[] = {
        {{QStringLiteral("--base"), QStringLiteral("0x1000"), QStringLiteral("-o"),
          QStringLiteral("a.bin")},
         "tessarom-cli build: warning: a.bin: --base has no effect on bin output\n"},
        {{QStringLiteral("--base"), QStringLiteral("0"), QStringLiteral("-o"),
          QStringLiteral("a.c")},
         "tessarom-cli build: warning: a.c: --base has no effect on c output\n"},
        {{QStringLiteral("--symbol"), QStringLiteral("img"), QStringLiteral("-o"),
          QStringLiteral("b.hex")},
         "tessarom-cli build: warning: b.hex: --symbol has no effect on hex output\n"},
        {{QStringLiteral("--symbol"), QStringLiteral("img"), QStringLiteral("-o"),
          QStringLiteral("b.srec")},
         "tessarom-cli build: warning: b.srec: --symbol has no effect on srec output\n"},
        {{QStringLiteral("--srec-address-bits"), QStringLiteral("32"), QStringLiteral("-o"),
          QStringLiteral("c.hex")},
         "tessarom-cli build: warning: c.hex: --srec-address-bits has no effect on hex output\n"},
        {{QStringLiteral("--srec-address-bits"), QStringLiteral("32"), QStringLiteral("-o"),
          QStringLiteral("c.bin")},
         "tessarom-cli build: warning: c.bin: --srec-address-bits has no effect on bin output\n"},
        // The forms that use them say nothing.
        {{QStringLiteral("--base"), QStringLiteral("0x1000"), QStringLiteral("-o"),
          QStringLiteral("d.hex")},
         nullptr},
        {{QStringLiteral("--base"), QStringLiteral("0x1000"), QStringLiteral("--srec-address-bits"),
          QStringLiteral("32"), QStringLiteral("-o"), QStringLiteral("d.srec")},
         nullptr},
        {{QStringLiteral("--symbol"), QStringLiteral("img"), QStringLiteral("-o"),
          QStringLiteral("d.c")},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Ran r = demo.build(c.args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // The error stream is compared as a whole, so a second warning or another line there fails
        // too. For the rows without a warning it has to be empty.
        EXPECT_EQ(r.err, QByteArray(c.warning ? c.warning : "")) << r.err.toStdString();
    }
    // This file was written with --base 0x1000 and has to equal the image written without it.
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("a.bin"))) == bin);
    // Two ignored options give a warning each.
    const Ran both =
        demo.build({QStringLiteral("--base"), QStringLiteral("1"), QStringLiteral("--symbol"),
                    QStringLiteral("img"), QStringLiteral("-o"), QStringLiteral("e.bin")});
    EXPECT_EQ(both.status, 0);
    EXPECT_TRUE(both.err.contains("--base has no effect") &&
                both.err.contains("--symbol has no effect"))
        << both.err.toStdString();
}

namespace {

// The checks in here end this function and not the test that called it; the failure is recorded
// all the same.
void setModifiedTime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    // ReadWrite opens the file without emptying it, where WriteOnly alone would cut the picture to
    // nothing. The time can be set just while the file is open.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime)) << path.toStdString();
}

// The demo with its pictures under a root whose name make and ninja must read escaped, and
// the times of its files set by the test, so that "newer" never depends on the clock's grain.
struct DependencyFolder : Demo
{
    // Holds a space, a dollar sign and a hash, which a make rule has to escape in different ways.
    static constexpr const char* kRoot = "pic $dir #1 a";

    DependencyFolder()
    {
        // The Demo part has already copied the files when this runs. After the rename build() no
        // longer fits, as it passes the old root name; the tests here use kBuildArgs instead.
        EXPECT_TRUE(
            QDir(dir.path()).rename(QStringLiteral("Tessarom"), QString::fromLatin1(kRoot)));
        // Full paths, taken once at the start. A picture that a test removes later stays in the
        // list.
        for (const QString& name : QDir(picturesFolder()).entryList(QDir::Files))
            pictures << picturesFolder() + QLatin1Char('/') + name;
    }
    QString picturesFolder() const
    {
        return path(QString::fromLatin1(kRoot) + QStringLiteral("/pics"));
    }
    QStringList inputs() const
    {
        return pictures + QStringList{path(QStringLiteral("varnholt.pa"))};
    }
    // Every input an hour old and every output half an hour: all up to date.
    void settle(const QStringList& outputs) const
    {
        // The times form a ladder in the past: inputs 3600 seconds ago, outputs 1800, and 900 for
        // an input passed to touch(). A touched input is thus newer than the outputs and still not
        // in the future, which make would complain about.
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString& input : inputs())
            if (QFile::exists(input))
                setModifiedTime(input, now.addSecs(-3600));
        for (const QString& output : outputs)
            if (QFile::exists(path(output)))
                setModifiedTime(path(output), now.addSecs(-1800));
    }
    // An input changed after the outputs were written.
    void touch(const QString& input) const
    {
        setModifiedTime(input, QDateTime::currentDateTime().addSecs(-900));
    }
    QStringList pictures;
};

// Shared by the Makefile and the ninja file, since both turn $$ into a single $. The single quotes
// then keep the shell from expanding $dir, from taking the hash for a comment and from splitting
// the name at its spaces.
const QString kBuildArgs = QStringLiteral(
    "build --project varnholt.pa --root 'pic $$dir #1 a' -o flash.bin --report report.json "
    "--depfile flash.d --depfile-missing");

} // namespace

// make rebuilds when a picture or the project changes, and only then; a removed picture
// rebuilds too, and leaves make running.
TEST(Depfile, MakeRebuildsExactlyWhenAnInputChanges)
{
    REQUIRE_TOOL(make, "make");
    DependencyFolder folder;
    // The rule names the project alone as a prerequisite; the pictures reach make through flash.d.
    // The form &: tells make that one run produces both files. The dash before include lets the
    // first run go on while flash.d does not exist yet.
    test::writeFile(folder.path(QStringLiteral("Makefile")),
                    "flash.bin report.json &: varnholt.pa\n\t'" + kCli.toUtf8() + "' " +
                        kBuildArgs.toUtf8() + "\n\techo built >> builds.log\n-include flash.d\n");
    const QStringList outputs{QStringLiteral("flash.bin"), QStringLiteral("report.json")};
    // The running total of builds expected so far, which is compared with the lines that the
    // recipe adds to builds.log.
    int builds = 0;
    // Runs make once and sets the file times afterwards, so the next call starts from "all up to
    // date" whether or not this one built.
    const auto makeRuns = [&](const char* why, bool expectBuild) {
        SCOPED_TRACE(why);
        const Ran r = runProgram(make, {QStringLiteral("flash.bin")}, folder.dir.path());
        ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
        builds += expectBuild ? 1 : 0;
        EXPECT_EQ(readAll(folder.path(QStringLiteral("builds.log"))).count("built"), builds)
            << r.out.toStdString();
        folder.settle(outputs);
    };
    makeRuns("first build", true);
    const QByteArray rule = readAll(folder.path(QStringLiteral("flash.d")));
    // The outputs come first, then the project, then the pictures, in the relative names the build
    // was given.
    EXPECT_TRUE(rule.startsWith("flash.bin report.json: \\\n varnholt.pa \\\n"))
        << rule.toStdString();
    EXPECT_TRUE(rule.contains(" pic\\ $$dir\\ \\#1\\ a/pics/logo.bmp \\\n")) << rule.toStdString();
    makeRuns("nothing touched", false);
    // Each input is touched in turn and followed by a run that must do nothing. That shows the
    // input to be known to make, and the build to settle after it.
    for (const QString& input : folder.inputs()) {
        folder.touch(input);
        makeRuns(qPrintable(input), true);
        makeRuns("nothing touched again", false);
    }
    // The rule from the last build still names this picture. Its empty rule makes make treat the
    // missing file as just updated, which causes a build; without it make would stop, having no
    // way to produce the file.
    QFile::remove(folder.pictures.first());
    makeRuns("a picture removed", true);
    // The removed picture is no prerequisite now, only an empty rule of its own.
    const QByteArray escaped =
        "pic\\ $$dir\\ \\#1\\ a/pics/" + QFileInfo(folder.pictures.first()).fileName().toUtf8();
    const QByteArray after = readAll(folder.path(QStringLiteral("flash.d")));
    // An empty line ends the main rule, so the text before it holds the prerequisites and the text
    // after it the empty rules.
    const qsizetype rulesEnd = after.indexOf("\n\n");
    EXPECT_FALSE(after.left(rulesEnd).contains(escaped)) << after.toStdString();
    EXPECT_TRUE(after.mid(rulesEnd).contains("\n" + escaped + ":\n")) << after.toStdString();
    makeRuns("nothing touched after the removal", false);
}

// ninja, reading the rule into its own log, rebuilds exactly when an input changes.
TEST(Depfile, NinjaRebuildsExactlyWhenAnInputChanges)
{
    REQUIRE_TOOL(ninja, "ninja");
    DependencyFolder folder;
    // The command adds its line to the log only if the build succeeded, because of the &&. As in
    // the Makefile, the project is the one input named here, and the pictures come from the
    // dependency file.
    test::writeFile(folder.path(QStringLiteral("build.ninja")),
                    "rule tessarom\n  command = '" + kCli.toUtf8() + "' " + kBuildArgs.toUtf8() +
                        " && echo built >> builds.log\n  depfile = flash.d\n  deps = gcc\n"
                        "build flash.bin report.json: tessarom varnholt.pa\n");
    const QStringList outputs{QStringLiteral("flash.bin"), QStringLiteral("report.json")};
    int builds = 0;
    const auto ninjaRuns = [&](const char* why, bool expectBuild) {
        SCOPED_TRACE(why);
        // Without a target ninja brings everything in the file up to date, here the one build
        // statement.
        const Ran r = runProgram(ninja, {}, folder.dir.path());
        ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
        // Ninja can go on after a warning and still end with status 0, so the status alone would
        // not show it.
        EXPECT_FALSE(r.out.contains("warning")) << r.out.toStdString();
        builds += expectBuild ? 1 : 0;
        EXPECT_EQ(readAll(folder.path(QStringLiteral("builds.log"))).count("built"), builds)
            << r.out.toStdString();
        folder.settle(outputs);
    };
    ninjaRuns("first build", true);
    ninjaRuns("nothing touched", false);
    for (const QString& input : folder.inputs()) {
        folder.touch(input);
        ninjaRuns(qPrintable(input), true);
        ninjaRuns("nothing touched again", false);
    }
    // Ninja treats an output as out of date when an input it has recorded is missing. The build
    // that follows records the inputs afresh, without the picture, so the run after it has nothing
    // to do.
    QFile::remove(folder.pictures.first());
    ninjaRuns("a picture removed", true);
    ninjaRuns("nothing touched after the removal", false);
}

TEST(Depfile, NamesAsMakeReadsThem)
{
    struct Case
    {
        const char* name;
        const char* written; // nullptr: cannot be written
    } const cases[] = {
        {"plain/a.png", "plain/a.png"},
        {"a b.png", "a\\ b.png"},
        {"a\tb", "a\\\tb"},
        {"$HOME/x", "$$HOME/x"},
        {"#1.png", "\\#1.png"},
        {"a\\ b", "a\\\\\\ b"}, // a backslash before a space is doubled
        {"a\\#b", "a\\\\\\#b"}, // and before a hash
        {"a\\b", "a\\b"},       // elsewhere it stays
        {"dir\\", "dir\\\\"},   // at the end it would join the next name
        {"a:b%c", "a:b%c"},
        {"line\nbreak", nullptr},
        {"carriage\rreturn", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means that the name cannot be written. The empty name falls under this
        // as well, since a rule has no way to spell it.
        EXPECT_EQ(cli::makeEscaped(QString::fromUtf8(c.name)),
                  c.written ? QByteArray(c.written) : QByteArray());
    }
    // Receives the name that could not be written, so the caller can put it in a message. One such
    // name makes the whole rule empty, not just its own entry.
    QString unwritable;
    EXPECT_TRUE(cli::dependencyRule({QStringLiteral("out.bin")},
                                    {QStringLiteral("p.pa"), QStringLiteral("bad\nname")}, {},
                                    &unwritable)
                    .isEmpty());
    EXPECT_EQ(unwritable, QStringLiteral("bad\nname"));
    // The third list gets the empty rules. The picture "a b.png" stands in both lists and appears
    // twice, gone.png has an empty rule and is no prerequisite, and p.pa has no empty rule. The
    // last prerequisite carries no backslash, as that would join the next line to it. With names
    // that can all be written, the last argument may be null.
    EXPECT_EQ(cli::dependencyRule({QStringLiteral("o.bin"), QStringLiteral("r.json")},
                                  {QStringLiteral("p.pa"), QStringLiteral("a b.png")},
                                  {QStringLiteral("a b.png"), QStringLiteral("gone.png")}, nullptr),
              QByteArray("o.bin r.json: \\\n p.pa \\\n a\\ b.png\n\na\\ b.png:\n\ngone.png:\n"));
}

// Raw bytes are not written to a terminal, as gzip refuses; the same build into a pipe is.
TEST(FirmwareForms, BinaryImageIsNotWrittenToATerminal)
{
    // Opens the master side of a pseudo-terminal. O_NOCTTY keeps it from becoming the controlling
    // terminal of the test.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    // The other side cannot be opened until it has been unlocked.
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname() returns a buffer that a later call may overwrite, so the name is copied.
    const QByteArray slaveName = ::ptsname(master);
    Demo demo;
    QProcess p;
    p.setWorkingDirectory(demo.dir.path());
    // Runs in the child after QProcess has set up its pipes, so the terminal replaces the pipe on
    // standard output while the error stream stays readable. If the terminal cannot be opened, the
    // pipe remains, the build succeeds and the check of the exit code below fails.
    p.setChildProcessModifier([&slaveName] {
        const int slave = ::open(slaveName.constData(), O_RDWR | O_NOCTTY);
        if (slave >= 0)
            ::dup2(slave, STDOUT_FILENO);
    });
    p.start(kCli, {QStringLiteral("build"), QStringLiteral("--project"),
                   QStringLiteral("varnholt.pa"), QStringLiteral("--root"),
                   QStringLiteral("Tessarom"), QStringLiteral("-o"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ::close(master);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("standard output is a terminal"));
    const Ran piped = demo.build({QStringLiteral("-o"), QStringLiteral("-")});
    EXPECT_EQ(piped.status, 0);
    // Equality with the plain image also shows that no other text is mixed into standard output.
    EXPECT_TRUE(piped.out == demo.bin());
}

// The make rule is an output like the others: it may not name an input or another output,
// and it needs an image file to name.
TEST(Depfile, IsGuardedLikeEveryOutput)
{
    Demo demo;
    // Kept to show at the end that the refused runs, one of which names the project file as the
    // rule's output, did not write over it.
    const QByteArray project = readAll(demo.path(QStringLiteral("varnholt.pa")));
    // The lists cover the project, a picture, the image and the report as targets of the rule. The
    // others have no image file to name, ask for --depfile-missing without a rule, or send two
    // results to standard output.
    const QStringList refused[] = {
        {QStringLiteral("-o"), QStringLiteral("f.bin"), QStringLiteral("--depfile"),
         QStringLiteral("varnholt.pa")},
        {QStringLiteral("-o"), QStringLiteral("f.bin"), QStringLiteral("--depfile"),
         QStringLiteral("Tessarom/pics/logo.bmp")},
        {QStringLiteral("-o"), QStringLiteral("f.bin"), QStringLiteral("--depfile"),
         QStringLiteral("f.bin")},
        {QStringLiteral("-o"), QStringLiteral("f.bin"), QStringLiteral("--report"),
         QStringLiteral("f.d"), QStringLiteral("--depfile"), QStringLiteral("f.d")},
        {QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("--depfile"),
         QStringLiteral("f.d")},
        {QStringLiteral("-o"), QStringLiteral("f.bin"), QStringLiteral("--depfile-missing")},
        {QStringLiteral("-o"), QStringLiteral("f.bin"), QStringLiteral("--depfile"),
         QStringLiteral("-"), QStringLiteral("--report"), QStringLiteral("-")},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Ran r = demo.build(args);
        EXPECT_EQ(r.status, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("tessarom-cli build: ")) << r.err.toStdString();
        // The image must be missing too: a refusal that came after the build would leave it
        // behind.
        EXPECT_FALSE(QFile::exists(demo.path(QStringLiteral("f.bin"))));
        EXPECT_FALSE(QFile::exists(demo.path(QStringLiteral("f.d"))));
    }
    EXPECT_TRUE(readAll(demo.path(QStringLiteral("varnholt.pa"))) == project);
    // To standard output, it is the only result there.
    const Ran r = demo.build({QStringLiteral("-o"), QStringLiteral("f.bin"),
                              QStringLiteral("--depfile"), QStringLiteral("-")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("f.bin: \\\n varnholt.pa \\\n Tessarom/pics/"))
        << r.out.toStdString();
    // The summary of the build moves to the error stream here, which keeps standard output fit to
    // be read by make.
    EXPECT_TRUE(r.err.startsWith("Final Addr:"));
}

// A name make cannot read is refused before anything is written, not after the image.
TEST(Depfile, ANameWithALineBreakIsRefusedFirst)
{
    test::TestProject project;
    // The name is legal in the file system and the picture itself is sound, so the rule is the one
    // thing that can object to it.
    project.icon(1, QStringLiteral("line\nbreak.bmp"), picgen::bmp24(test::pattern(4, 4)));
    const QString file = project.save();
    const QString image = project.folder().path(QStringLiteral("image.bin"));
    const QString rule = project.folder().path(QStringLiteral("image.d"));
    const QStringList args{QStringLiteral("build"), QStringLiteral("--project"), file,
                           QStringLiteral("-o"), image};
    const Ran refused = runProgram(kCli, args + QStringList{QStringLiteral("--depfile"), rule});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("make cannot read the name")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_FALSE(QFile::exists(rule));
    // The counterpart: the same project builds without --depfile, so the name is refused for the
    // rule's sake and not for the image's.
    const Ran plain = runProgram(kCli, args);
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
}
