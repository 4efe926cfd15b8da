// SPDX-License-Identifier: MIT
#include "pictures/readers.h"
#include "readerfixture.h"

#include <QDir>
#include <ostream>
#include <string>

namespace tessarom {
namespace {

// Runs the demo project's pictures through the file readers and checks the status, size and type
// they report, not the pixel values. Each row names a file, whose ending picks the reader;
// whatever is neither .bmp nor .png goes to the JPEG reader.
struct DemoPicture
{
    const char* file;
    std::uint32_t width, height;
    std::uint16_t type;
};

void PrintTo(const DemoPicture& d, std::ostream* os)
{
    *os << d.file;
}

class DemoPicturesTest : public ReaderFixture, public testing::WithParamInterface<DemoPicture>
{
};

// The demo project ships these; each must decode with the reader its ending picks.
TEST_P(DemoPicturesTest, Decodes)
{
    const DemoPicture& d = GetParam();
    // QStringLiteral needs the macro to expand to a string literal, so the build must define it
    // with its quotes.
    const QString path =
        QDir(QStringLiteral(TESSAROM_READERS_SOURCE_DIR))
            .filePath(QStringLiteral("examples/demo/Tessarom/pics/") + QString::fromUtf8(d.file));
    DecodeResult r;
    if (path.endsWith(QLatin1String(".bmp")))
        r = ReadBmp(path, target(), nullptr);
    else if (path.endsWith(QLatin1String(".png")))
        r = ReadPng(path, target(), nullptr);
    else
        r = ReadJpeg(path, target());
    EXPECT_EQ(r.status, DecodeStatus::Decoded) << r.reason.toStdString();
    EXPECT_EQ(r.width, d.width);
    EXPECT_EQ(r.height, d.height);
    EXPECT_EQ(r.type, d.type);
}

INSTANTIATE_TEST_SUITE_P(Files, DemoPicturesTest,
                         testing::Values(DemoPicture{"logo.bmp", 96, 64, 24},
                                         DemoPicture{"battery.bmp", 32, 16, 1},
                                         DemoPicture{"badge.png", 48, 48, 24},
                                         DemoPicture{"photo.jpg", 160, 120, 24},
                                         DemoPicture{"palette.png", 64, 32, 24}),
                         [](const testing::TestParamInfo<DemoPicture>& p) {
                             std::string name = p.param.file;
                             // Test names may not contain a dot, so logo.bmp becomes logo_bmp.
                             // Only the first dot is replaced, so each file name needs exactly
                             // one.
                             name[name.find('.')] = '_';
                             return name;
                         });

} // namespace
} // namespace tessarom
