// SPDX-License-Identifier: MIT
#include "corpus.h"

#include "picgen.h"
#include "project/parameterfile.h"
#include "project/parameterimage.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tessarom::bench {

namespace {

using picgen::Picture;

// A gradient, a translucent disc and a few stripes: smooth areas and edges, as icons have.
Picture drawing(int w, int h, int seed)
{
    // The result depends on the size and the seed alone, so writing a corpus again gives the same
    // pixels.
    Picture p(w, h);
    // The casts keep the low eight bits, so an icon number of any size can be a seed: seed 7 gives
    // 259, which is stored as 3.
    p.horizontalGradient({static_cast<std::uint8_t>(seed * 37), 40, 200, 255},
                         {10, static_cast<std::uint8_t>(seed * 11), 60, 90});
    p.fillCircle(w / 2, h / 2, std::min(w, h) / 3, {250, 220, 40, 180});
    // The stripes start at column seed % 7 and repeat every 9 columns: seed 5 on a picture 16 wide
    // puts them at columns 5 and 14.
    for (int x = seed % 7; x < w; x += 9)
        p.fillRect(x, h / 4, 2, h / 2, {static_cast<std::uint8_t>(seed), 255, 30, 255});
    return p;
}

// The six kinds of the mixed corpus, in the order icons cycle through them.
QByteArray encodeKind(int kind, const Picture& p)
{
    // Callers pass n % 6, so the default branch is kind 5. Changing a kind here also means
    // changing kindEnding() and the sizes that mixed() and tiny() compute for kind 5.
    switch (kind) {
    case 0:
        return picgen::pngFile(p, {picgen::PngColour::Rgba, 8, false, false});
    case 1:
        return picgen::pngFile(p, {picgen::PngColour::Rgb, 8, false, false});
    case 2:
        return picgen::pngFile(p, {picgen::PngColour::Palette, 8, true, false});
    case 3:
        return picgen::jpegFile(p, {});
    case 4:
        return picgen::bmp24(p);
    default:
        return picgen::bmp1(p, {0, 0, 0}, {255, 255, 255});
    }
}

// Has to agree with encodeKind(), because FloorBuild picks its decoder by the file ending and not
// by the content.
const char* kindEnding(int kind)
{
    return kind <= 2 ? ".png" : kind == 3 ? ".jpg" : ".bmp";
}

// Gathers one corpus. Picture files go to disk as icon() and write() are called, while the icon
// and message records and the totals stay in memory until finish() writes them, so finish() must
// come last. A failure does not stop later calls; it is remembered and reported by finish().
class Writer
{
public:
    explicit Writer(const QString& folder) : m_folder(folder)
    {
        // icon() only ever raises the count, so it has to start from zero.
        m_image->setIconCount(0);
        // This also creates the corpus folder itself, which finish() needs for the project file
        // and pictures.txt.
        m_ok = QDir().mkpath(corpusRoot(folder) + QStringLiteral("/pics"));
        if (!m_ok)
            m_error = QStringLiteral("%1: cannot create the folder").arg(folder);
    }

    // Icon n showing /pics/<name>; the file is written when bytes are given. `stores` says
    // how many bytes of flash data the picture takes when stored (0 when it is not).
    void icon(int n, const QString& name, const QByteArray& bytes, std::uint64_t stores = 0,
              std::uint64_t pixels = 0)
    {
        // An empty name leaves the icon with a record but no picture path, and adds no line to
        // iconPictures. List position and icon number therefore agree only when no icon before it
        // lacks a picture.
        const QString rel = name.isEmpty() ? QString() : QStringLiteral("/pics/") + name;
        // A name without bytes refers to whatever is already at that path: a file written for an
        // earlier icon, or nothing.
        if (!bytes.isEmpty())
            write(name, bytes);
        if (!name.isEmpty())
            m_summary.iconPictures.append(corpusRoot(m_folder) + rel);
        m_image->setIconNumber(n, static_cast<std::uint16_t>(n));
        m_image->setIconPicturePath(n, rel);
        // The remainders keep the position within 0 to 399 and 0 to 199: icon 100 lands at 300,
        // 100.
        m_image->setIconXS(n, static_cast<std::uint16_t>(n * 7 % 400));
        m_image->setIconYS(n, static_cast<std::uint16_t>(n * 3 % 200));
        // The count is the highest icon number given so far, whatever the order of the calls.
        m_image->setIconCount(static_cast<std::uint16_t>(std::max<int>(n, m_image->IconCount())));
        m_summary.icons = m_image->IconCount();
        m_summary.dataBytes += stores;
        m_summary.pixels += pixels;
    }

    // Unlike iconPictures, the pictures list grows once per file written here, so a picture shared
    // by two icons appears in it once. Only the first failure keeps its message.
    void write(const QString& name, const QByteArray& bytes)
    {
        const QString path = corpusRoot(m_folder) + QStringLiteral("/pics/") + name;
        const QString failed = picgen::writePictureFile(path, bytes);
        if (!failed.isEmpty() && m_ok) {
            m_ok = false;
            m_error = failed;
        }
        m_summary.pictures.append(path);
    }

    // Message m showing the given icons, for rendering.
    void message(int m, const std::vector<int>& icons)
    {
        // The slots keep the order of the vector, and that order decides which picture lies under
        // which.
        m_image->setMessageNumber(m, static_cast<std::uint16_t>(m));
        m_image->setMessageTotalIcons(m, static_cast<std::uint8_t>(icons.size()));
        for (std::size_t k = 0; k < icons.size(); ++k)
            m_image->setMessageIcon(m, static_cast<int>(k), static_cast<std::uint16_t>(icons[k]));
        m_image->setMessageCount(
            static_cast<std::uint16_t>(std::max<int>(m, m_image->MessageCount())));
    }

    // Puts a folder where a picture file is expected, so that the path exists but cannot be read
    // as a picture.
    void mkdir(const QString& name)
    {
        QDir().mkpath(corpusRoot(m_folder) + QStringLiteral("/pics/") + name);
    }

    // Writes the project only when everything before it succeeded, and returns false if any step
    // since construction failed. Both pointers may be null.
    bool finish(CorpusSummary* summary, QString* error)
    {
        QString failed;
        if (m_ok && !writeParameterImage(corpusProject(m_folder), *m_image, &failed)) {
            m_ok = false;
            m_error = failed;
        }
        QByteArray list;
        for (const QString& path : m_summary.iconPictures)
            list += path.toUtf8() + '\n';
        failed = picgen::writePictureFile(m_folder + QStringLiteral("/pictures.txt"), list);
        if (m_ok && !failed.isEmpty()) {
            m_ok = false;
            m_error = failed;
        }
        // The summary is handed over on failure too, with the totals gathered up to then; error is
        // touched only on failure.
        if (summary)
            *summary = m_summary;
        if (!m_ok && error)
            *error = m_error;
        return m_ok;
    }

private:
    QString m_folder;
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
    CorpusSummary m_summary;
    // Goes from true to false once and never back, which is what keeps the first message in
    // m_error.
    bool m_ok = true;
    QString m_error;
};

// Bytes of a picture stored at two bytes a pixel: 64 x 48 takes 6144. The factors are widened
// before they are multiplied.
std::uint64_t colour(int w, int h)
{
    return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 2;
}

// Sizes repeat every 7 icons and kinds every 6. As 6 and 7 share no factor, 42 icons in a row pair
// each size with each kind, apart from the icons enlarged below.
void mixed(Writer& out)
{
    static const int kSizes[][2] = {{16, 16}, {24, 24}, {32, 32}, {48, 48},
                                    {64, 48}, {40, 40}, {48, 40}};
    for (int n = 1; n <= 1023; ++n) {
        const int kind = n % 6;
        int w = kSizes[n % 7][0];
        int h = kSizes[n % 7][1];
        // This hits 20 icons, 50 to 1000. Their numbers are even, so their kinds are 0, 2 or 4: no
        // JPEG and no 1-bit picture gets this size. Each takes 261120 bytes, together about two
        // thirds of the corpus data.
        if (n % 50 == 0) {
            w = 480;
            h = 272;
        }
        const std::uint64_t area = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
        // The 1-bit kind packs eight pixels into a byte. The division is exact because the widths
        // in kSizes are multiples of 8: 24 x 24 takes 72 bytes.
        const std::uint64_t size = kind == 5 ? area / 8 : colour(w, h);
        out.icon(n, QStringLiteral("%1%2").arg(n).arg(QLatin1String(kindEnding(kind))),
                 encodeKind(kind, drawing(w, h, n)), size, area);
    }
}

void large(Writer& out)
{
    // Each picture takes 4147200 bytes, 8294400 for both. The data area of 0x7F0000 bytes has
    // 28672 left after that, so another picture of this size would not fit.
    Picture photo = drawing(1920, 1080, 5);
    photo.drawText(100, 100, "TESSAROM", 20, {255, 255, 255, 255});
    out.icon(1, QStringLiteral("hd.png"), picgen::pngFile(photo, {picgen::PngColour::Rgba, 8}),
             colour(1920, 1080), 1920 * 1080);
    out.icon(2, QStringLiteral("hd.jpg"), picgen::jpegFile(drawing(1920, 1080, 9), {}),
             colour(1920, 1080), 1920 * 1080);
    out.message(1, {2, 1}); // a full-screen message: the photo under the translucent picture
}

// 170 of the icons are 1-bit pictures of 32 bytes and 853 take 512 bytes, 442176 bytes in all, so
// the work per icon outweighs the pixels.
void tiny(Writer& out)
{
    for (int n = 1; n <= 1023; ++n) {
        const int kind = n % 6;
        out.icon(n, QStringLiteral("%1%2").arg(n).arg(QLatin1String(kindEnding(kind))),
                 encodeKind(kind, drawing(16, 16, n)), kind == 5 ? 32 : colour(16, 16), 256);
    }
}

// Every way a load can end, between pictures that are stored, so that what one picture
// leaves in the buffers is there for the next one to show through.
void tricky(Writer& out)
{
    using picgen::JpegColour;
    using picgen::PngColour;
    const Picture mid = drawing(64, 48, 3);
    // Icons are numbered by the order of the calls, so a line inserted here shifts the ones after
    // it. A call without a size counts its picture as not stored. No call passes pixels, so that
    // total stays 0.
    int n = 0;
    out.icon(++n, QStringLiteral("first.png"), picgen::pngFile(mid, {PngColour::Rgba, 8}),
             colour(64, 48));
    out.icon(++n, QString(), {});
    out.icon(++n, QStringLiteral("missing.png"), {});
    out.icon(++n, QStringLiteral("missing.bmp"), {});
    out.icon(++n, QStringLiteral("eight.bmp"), picgen::bmpOfBitCount(100, 50, 8));
    out.icon(++n, QStringLiteral("grey.png"), picgen::pngFile(mid, {PngColour::Grey, 8}));
    // A JPEG cut short is counted at its full size, while the cut PNG and the cut BMP further down
    // count nothing.
    out.icon(++n, QStringLiteral("cut.jpg"),
             picgen::truncated(picgen::jpegFile(drawing(160, 120, 4), {}), 0.5), colour(160, 120));
    // The width of 20 is no multiple of 8 and the second colour is not white; this one counts
    // nothing, whereas mono.bmp below counts 64 bytes.
    out.icon(++n, QStringLiteral("odd.bmp"),
             picgen::bmp1(drawing(20, 10, 1), {0, 0, 0}, {255, 0, 0}));
    out.icon(++n, QStringLiteral("mono.bmp"),
             picgen::bmp1(drawing(32, 16, 2), {0, 0, 0}, {255, 255, 255}), 32 * 16 / 8);
    out.icon(++n, QStringLiteral("spoilt.png"),
             picgen::scrambled(picgen::pngFile(drawing(96, 64, 6), {PngColour::Rgb, 8}), 60, 64));
    out.icon(++n, QStringLiteral("0"), {});
    out.icon(++n, QStringLiteral("upper.JPG"), picgen::jpegFile(mid, {}));
    out.mkdir(QStringLiteral("folder.png"));
    out.icon(++n, QStringLiteral("folder.png"), {});
    out.icon(++n, QStringLiteral("photo.jpg"), picgen::jpegFile(drawing(160, 120, 7), {}),
             colour(160, 120));
    // Reuses the file written for icon 1, and its 6144 bytes are counted a second time.
    out.icon(++n, QStringLiteral("first.png"), {}, colour(64, 48));
    out.icon(++n, QStringLiteral("size32.bmp"), picgen::bmpOfBitCount(1920, 1080, 32));
    out.icon(
        ++n, QStringLiteral("cutmid.jpg"),
        picgen::truncated(picgen::jpegFile(drawing(200, 100, 8), {JpegColour::Rgb, 90, true}), 0.6),
        colour(200, 100));
    out.icon(++n, QStringLiteral("hd.bmp"), picgen::bmp24(drawing(1920, 1080, 2)),
             colour(1920, 1080));
    out.icon(++n, QStringLiteral("spoilt.jpg"),
             picgen::scrambled(picgen::jpegFile(drawing(300, 200, 5), {}), 900, 64),
             colour(300, 200));
    // Does not fit. The pictures counted so far take 4396352 bytes, which leaves 3926720 of the
    // 8323072 in the data area, and this one needs 4147200. The small pictures after it still fit,
    // so hd.bmp has to stay ahead of it.
    out.icon(++n, QStringLiteral("hd.png"),
             picgen::pngFile(drawing(1920, 1080, 4), {PngColour::Rgb, 8}));
    out.icon(++n, QStringLiteral("after.png"),
             picgen::pngFile(drawing(40, 40, 9), {PngColour::Rgb, 8}), colour(40, 40));
    out.icon(++n, QStringLiteral("grey.jpg"), picgen::jpegFile(mid, {JpegColour::Grey, 80, false}),
             colour(64, 48));
    out.icon(++n, QStringLiteral("cmyk.jpg"), picgen::jpegFile(mid, {JpegColour::Cmyk, 80, false}),
             colour(64, 48));
    out.icon(++n, QStringLiteral("deep.png"), picgen::pngFile(mid, {PngColour::Rgb, 16}),
             colour(64, 48));
    out.icon(++n, QStringLiteral("laced.png"),
             picgen::pngFile(drawing(33, 17, 1), {PngColour::Palette, 8, true, true}),
             colour(33, 17));
    out.icon(++n, QStringLiteral("topdown.bmp"), picgen::bmp24(drawing(30, 20, 3), true),
             colour(30, 20));
    out.icon(++n, QStringLiteral("short.bmp"),
             picgen::truncated(picgen::bmp24(drawing(30, 20, 3)), 0.7));
    out.icon(++n, QStringLiteral("small.png"),
             picgen::pngFile(drawing(16, 16, 2), {PngColour::Rgba, 8}), colour(16, 16));
    out.icon(++n, QStringLiteral("short.png"),
             picgen::truncated(picgen::pngFile(mid, {PngColour::Rgba, 8}), 0.8));
    out.icon(++n, QStringLiteral("last.bmp"), picgen::bmp24(drawing(24, 24, 8)), colour(24, 24));
}

// The pointer leads into a static table, so it stays valid after the return; null means an unknown
// name.
const std::function<void(Writer&)>* maker(const QString& name)
{
    static const std::pair<const char*, std::function<void(Writer&)>> kCorpora[] = {
        {"mixed", mixed},          {"large", large},   {"tiny", tiny},
        {"empty", [](Writer&) {}}, {"tricky", tricky},
    };
    for (const auto& [n, make] : kCorpora)
        if (name == QLatin1String(n))
            return &make;
    return nullptr;
}

} // namespace

// Kept by hand in step with the table in maker(): a name missing here can still be written when
// asked for, but is left out when bench_corpus writes them all.
QStringList corpusNames()
{
    return {QStringLiteral("mixed"), QStringLiteral("large"), QStringLiteral("tiny"),
            QStringLiteral("empty"), QStringLiteral("tricky")};
}

bool writeCorpus(const QString& name, const QString& folder, CorpusSummary* summary, QString* error)
{
    const auto* make = maker(name);
    // Checked before a Writer exists, so an unknown name creates no folder and leaves the summary
    // untouched.
    if (!make) {
        if (error)
            *error = QStringLiteral("no corpus named '%1'").arg(name);
        return false;
    }
    // The constructor already makes the picture folder, so "empty", whose maker does nothing,
    // still ends up with its folders, project and list.
    Writer out(folder);
    (*make)(out);
    return out.finish(summary, error);
}

} // namespace tessarom::bench
