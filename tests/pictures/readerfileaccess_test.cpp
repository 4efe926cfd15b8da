// SPDX-License-Identifier: MIT
#include "app/prompter.h"
#include "hostileinputs.h"
#include "picgen.h"
#include "pictures/readers.h"
#include "readerfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessarom;

namespace {

// Builds a table of paths that are not readable pictures and runs one parameterised test over it.
// Each row holds a function that creates its path inside the test's own temporary folder, the
// reader to call, and the status and reason expected back. The fixture refills the shared buffers
// with sentinels before each test, so a single stray write by a reader shows.
enum class Reader
{
    Bmp,
    Png,
    Jpeg
};

// Only the BMP reader is handed the prompter, so a PNG or JPEG row can never record a message.
DecodeResult readWith(Reader reader, const QString& path, const DecodeTarget& target,
                      Prompter* prompter)
{
    switch (reader) {
    case Reader::Bmp:
        return ReadBmp(path, target, prompter);
    case Reader::Png:
        return ReadPng(path, target, nullptr);
    case Reader::Jpeg:
        break;
    }
    return ReadJpeg(path, target);
}

// What a picture path may name besides a picture: each must be refused at once, without
// blocking, without reading a device without end, and without touching the buffers.
struct AccessCase
{
    std::string name;
    Reader reader;
    // Runs inside the test, not when the table is built, so no file exists until its row is
    // tested.
    std::function<QString(const QTemporaryDir&)> make; // returns the path
    DecodeStatus status;
    // Matched as a substring, so a row can stop before a detail such as the size limit.
    const char* reason;
};

// Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so a
// reader that simply opened the path would hang.
QString fifo(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("pipe.bmp"));
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
    return path;
}

QString folderPath(const QTemporaryDir& dir)
{
    return dir.path();
}

QString devZero(const QTemporaryDir&)
{
    return QStringLiteral("/dev/zero");
}

// A sparse file far larger than any picture that fits: refused by its size, not read.
QString sparse(const QTemporaryDir& dir, qint64 size, const QByteArray& head)
{
    const QString path = dir.filePath(QStringLiteral("sparse"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(head);
    // Extends the file past the head without writing data; the added range reads as zeros.
    f.resize(size);
    return path;
}

std::vector<AccessCase> accessCases()
{
    std::vector<AccessCase> rows;
    const struct
    {
        const char* name;
        Reader reader;
    } readers[] = {{"bmp", Reader::Bmp}, {"png", Reader::Png}, {"jpeg", Reader::Jpeg}};
    for (const auto& r : readers) {
        const std::string n = r.name;
        rows.push_back({n + "_fifo", r.reader, fifo, DecodeStatus::NotOpened,
                        "cannot open: is a FIFO, not a regular file"});
        rows.push_back({n + "_dev_zero", r.reader, devZero, DecodeStatus::NotOpened,
                        "cannot open: is a character device, not a regular file"});
        rows.push_back({n + "_folder", r.reader, folderPath, DecodeStatus::NotOpened,
                        "cannot open: is a folder, not a regular file"});
        // The 64-bit operand matters: 4 << 30 is 4294967296, which overflows a 32-bit int.
        rows.push_back(
            {n + "_sparse_4gib", r.reader,
             [](const QTemporaryDir& d) { return sparse(d, qint64{4} << 30, QByteArray("BM")); },
             DecodeStatus::NotDecoded, "4294967296 bytes, more than the"});
    }
    // The header is checked before the body: 30000 x 20000 pixels claimed by 54 bytes.
    rows.push_back({"bmp_sparse_claiming_30000x20000", Reader::Bmp,
                    [](const QTemporaryDir& d) {
                        // Keeps the 54 header bytes and drops the pixels; width sits at offset 18
                        // and height at 22.
                        QByteArray head = picgen::bmp24(picgen::Picture(1, 1)).left(54);
                        picgen::putU32(head, 18, 30000);
                        picgen::putU32(head, 22, 20000);
                        // 8 << 20 is 8388608 bytes, so the claimed dimensions cause the refusal,
                        // not the file size.
                        return sparse(d, 8 << 20, head); // within the cap
                    },
                    DecodeStatus::NotDecoded, "larger than 1920x1080 pixels (30000x20000)"});
    rows.push_back(
        {"png_named_bmp", Reader::Bmp,
         [](const QTemporaryDir& d) {
             const QString path = d.filePath(QStringLiteral("photo.bmp"));
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             f.write(picgen::pngFile(picgen::Picture(5, 3), {picgen::PngColour::Rgb, 8}));
             return path;
         },
         DecodeStatus::NotDecoded, "does not look like a BMP file"});
    return rows;
}

class ReaderFileAccess : public ReaderFixture, public testing::WithParamInterface<AccessCase>
{
};

TEST_P(ReaderFileAccess, RefusesWithoutReadingOrTouching)
{
    const AccessCase& c = GetParam();
    QTemporaryDir dir;
    // The folder is deleted with dir, which therefore has to outlive the read.
    const QString path = c.make(dir);
    RecordingPrompter prompter;
    const DecodeResult r = readWith(c.reader, path, target(), &prompter);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.reason.contains(QLatin1String(c.reason))) << r.reason.toStdString();
    EXPECT_TRUE(untouchedFrom(0, 0));
    // The message box belongs to BMP files that cannot be opened.
    const bool message = c.reader == Reader::Bmp && c.status == DecodeStatus::NotOpened;
    EXPECT_EQ(prompter.messages,
              message ? QStringList{QStringLiteral("Open file error bmp!")} : QStringList{});
}

// Row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, ReaderFileAccess, testing::ValuesIn(accessCases()),
                         [](const testing::TestParamInfo<AccessCase>& p) { return p.param.name; });

} // namespace
