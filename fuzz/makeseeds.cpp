// SPDX-License-Identifier: MIT
// fuzz_seeds <dir>: writes the seed corpora <dir>/<target>/ -- every picture kind the readers
// support, the hostile files of the bad-input table, and small projects good and bad.
#include "hostileinputs.h"
#include "project/parameterimage.h"
#include "project/projectjson.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <vector>

using namespace tessarom;

namespace {

// Creates the folder when it is missing. The result of mkpath is not looked at, because a folder
// that could not be made shows up as a failed open. A short write counts as a failure too. The
// caller gets false and can go on with the other seeds.
bool writeSeed(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    return true;
}

// The controls fuzz_project takes from the end of its input, in the order it takes them.
class Controls
{
public:
    // Stores v as its offset from min, in as many bytes as the range needs: none when min equals
    // max, one up to a range of 255, two above. v must lie in min..max, or the unsigned offset
    // wraps. value(1023, -1, 1100) has range 1101 and offset 1024 (0x0400), so it pushes 0x04 and
    // then 0x00; tail() reverses them, and a reader going backwards meets the high byte first.
    Controls& value(int v, int min, int max)
    {
        const unsigned range = static_cast<unsigned>(max - min);
        const unsigned offset = static_cast<unsigned>(v - min);
        if (range > 0xFF)
            m_bytes.push_back(static_cast<char>(offset >> 8));
        if (range > 0)
            m_bytes.push_back(static_cast<char>(offset));
        return *this;
    }
    // The provider reads them from the last byte backwards.
    QByteArray tail() const
    {
        QByteArray t;
        for (auto it = m_bytes.rbegin(); it != m_bytes.rend(); ++it)
            t.append(*it);
        return t;
    }

private:
    std::vector<char> m_bytes;
};

// fuzz_project's input: the first half of the image bytes lands at the icon table, the
// second half at the message table.
QByteArray projectSeed(const ParameterImage& image, int icons, int messages,
                       const Controls& controls)
{
    // Both halves must have the same length for the input to split in the middle, so the larger of
    // the two tables' needs sets it. Each table is counted with one record more than asked for.
    const qsizetype half = static_cast<qsizetype>(std::max<std::size_t>(
        (icons + 1) * layout::kIconRecordSize, (messages + 1) * layout::kMessageRecordSize));
    const auto* b = reinterpret_cast<const char*>(image.bytes().data());
    QByteArray in(b, half);
    // The copy stops at the end of the message table even when the icon records made half larger;
    // the resize below then fills the gap with zeros.
    QByteArray msg(b + layout::kMessageTableOffset,
                   std::min<qsizetype>(half, layout::kMessageRecords * layout::kMessageRecordSize));
    msg.resize(half, '\0');
    return in + msg + controls.tail();
}

ParameterImage goodProject()
{
    ParameterImage p;
    const char* paths[] = {"/a.bmp", "/m.bmp", "/c.png", "/p.png", "/j.jpg"};
    p.setIconCount(5);
    // Icons count from 1 and the paths array from 0, hence n - 1. The positions differ per icon:
    // icon 3 lands at (30, 15).
    for (int n = 1; n <= 5; ++n) {
        p.setIconNumber(n, static_cast<std::uint16_t>(n));
        p.setIconDescription(n, QStringLiteral("ICON%1").arg(n));
        p.setIconPicturePath(n, QString::fromLatin1(paths[n - 1]));
        p.setIconXS(n, static_cast<std::uint16_t>(10 * n));
        p.setIconYS(n, static_cast<std::uint16_t>(5 * n));
    }
    p.setMessageCount(2);
    for (int m = 1; m <= 2; ++m) {
        p.setMessageNumber(m, static_cast<std::uint16_t>(m));
        p.setMessageDescription(m, QStringLiteral("MSG%1").arg(m));
        p.setMessageTotalIcons(m, 5);
        p.setMessageTimerDuration(m, 100);
        // Slots count from 0 while messages count from 1, so message 1 gets the numbers 1 to 5.
        for (int s = 0; s < 5; ++s)
            p.setMessageIcon(m, s, static_cast<std::uint16_t>(s + m));
    }
    return p;
}

// Counts and slots beyond the tables, positions off the screen, a path filling its field.
ParameterImage hostileProject()
{
    // Starting from the good project keeps every field that is not overwritten below plausible, so
    // a reader gets past the intact parts to the damaged ones.
    ParameterImage p = goodProject();
    p.setIconCount(0xFFFF);
    p.setMessageCount(0xFFFF);
    p.setIconXS(2, 0xFFFF);
    p.setIconYS(3, 1079);
    p.setIconXS(3, 1919);
    // Writes the 16-bit units directly, two bytes apart, until the field is full, so no zero unit
    // is left inside it to end the text.
    for (std::size_t u = 0; u < layout::kIconPicturePathUnits; ++u)
        p.setU16(ParameterImage::iconOffset(4) + layout::kIconPicturePath + 2 * u, 'a');
    // The count claims 255 icons, while only the eight slots below are filled on purpose.
    p.setMessageTotalIcons(1, 0xFF);
    // Zero, a valid number, values around 1024 and the 16-bit maximum, then three icons of the
    // good project; 3 and 2 are the ones whose positions were changed above.
    const std::uint16_t slotNumbers[] = {0, 1, 1023, 1024, 0xFFFF, 5, 3, 2};
    for (int s = 0; s < 8; ++s)
        p.setMessageIcon(1, s, slotNumbers[s]);
    // Message 2 keeps the five slots filled by goodProject() but claims 21.
    p.setMessageTotalIcons(2, 21);
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Collected with &= and not &&, so one seed that cannot be written does not keep the later
    // ones from being tried.
    bool ok = true;
    for (const hostile::PictureCase& c : hostile::everyPictureCase()) {
        // The format picks both the target's folder and the file ending; whatever is neither BMP
        // nor PNG goes to the JPEG target.
        const char* target = c.format == hostile::PictureFormat::Bmp   ? "fuzz_bmp"
                             : c.format == hostile::PictureFormat::Png ? "fuzz_png"
                                                                       : "fuzz_jpeg";
        const char* ending = c.format == hostile::PictureFormat::Bmp   ? ".bmp"
                             : c.format == hostile::PictureFormat::Png ? ".png"
                                                                       : ".jpg";
        ok &= writeSeed(root + QLatin1Char('/') + QLatin1String(target),
                        QString::fromStdString(c.name) + QLatin1String(ending), c.bytes);
    }

    const QString project = root + QStringLiteral("/fuzz_project");
    const ParameterImage good = goodProject();
    const ParameterImage hostile = hostileProject();
    ok &= writeSeed(project, QStringLiteral("empty"), QByteArray(8, '\0'));
    // lcd type, path edits, icons, messages, build, jobs, output, export, counts as claimed
    ok &= writeSeed(project, QStringLiteral("good_select_and_build"),
                    projectSeed(good, 5, 2,
                                Controls()
                                    .value(3, 0, 19)
                                    .value(0, 0, 6)
                                    .value(2, 0, 4)
                                    .value(1, -2, 1100)
                                    .value(3, -2, 1100)
                                    .value(2, 0, 3)
                                    .value(1, -2, 600)
                                    .value(2, -2, 600)
                                    .value(1, 0, 1)
                                    .value(2, 1, 2)
                                    .value(1, 0, 3)
                                    .value(0, 0, 3)
                                    .value(1, 0, 63)));
    // The 5 and 2 size the copied records; the image's own counts of 0xFFFF play no part in that.
    // Here the path edit count is 1, and one edit takes two controls (1023 and 2), so the icon
    // list starts only after them. Its -1 in -2..1100 is stored as offset 1.
    ok &= writeSeed(project, QStringLiteral("hostile_counts_slots_paths"),
                    projectSeed(hostile, 5, 2,
                                Controls()
                                    .value(19, 0, 19)
                                    .value(1, 0, 6)
                                    .value(1023, -1, 1100)
                                    .value(2, 0, 10)
                                    .value(3, 0, 4)
                                    .value(4, -2, 1100)
                                    .value(1023, -2, 1100)
                                    .value(-1, -2, 1100)
                                    .value(3, 0, 3)
                                    .value(1, -2, 600)
                                    .value(511, -2, 600)
                                    .value(512, -2, 600)
                                    .value(1, 0, 1)
                                    .value(1, 1, 2)
                                    .value(2, 0, 3)
                                    .value(0, 0, 3)
                                    .value(0, 0, 63)));

    const QString import = root + QStringLiteral("/fuzz_import");
    ok &= writeSeed(import, QStringLiteral("good.json"), exportProjectJson(good));
    ok &= writeSeed(import, QStringLiteral("empty_project.json"),
                    exportProjectJson(ParameterImage()));
    // Icons 4 and 5 keep their data but now lie beyond the count of 3, while the messages' slots
    // still name them. Slot 19 is set far behind the five filled ones.
    ParameterImage countsBeyond = good;
    countsBeyond.setIconCount(3);
    countsBeyond.setMessageTotalIcons(1, 0xFF);
    countsBeyond.setMessageIcon(1, 19, 0xFFFF);
    ok &= writeSeed(import, QStringLiteral("slots_beyond.json"), exportProjectJson(countsBeyond));
    // Well-formed JSON whose count of 2 disagrees with the empty icon list.
    ok &=
        writeSeed(import, QStringLiteral("count_mismatch.json"),
                  QByteArrayLiteral(
                      "{\"iconCount\": 2, \"messageCount\": 0, \"icons\": [], \"messages\": []}"));
    // 65535 still fits 16 bits and 70000 does not, so the two counts test different limits.
    ok &= writeSeed(
        import, QStringLiteral("count_beyond_table.json"),
        QByteArrayLiteral(
            "{\"iconCount\": 65535, \"messageCount\": 70000, \"icons\": [], \"messages\": []}"));
    // The count matches the single entry, so the faults are in its values: a string for a number,
    // a number for a string, null, a negative, a fraction, a huge double and 256, one more than a
    // byte holds.
    ok &= writeSeed(import, QStringLiteral("wrong_types.json"),
                    QByteArrayLiteral(
                        "{\"iconCount\": 1, \"messageCount\": 0, \"icons\": [{\"number\": \"1\", "
                        "\"description\": 5,"
                        " \"picturePath\": null, \"xs\": -1, \"ys\": 1.5, \"pictureWidth\": 1e300,"
                        " \"pictureHeight\": 0, \"type\": 256}], \"messages\": []}"));
    // Cut off inside a nested array, so it does not parse at all; the next seed parses but has an
    // array at its root instead of an object.
    ok &= writeSeed(import, QStringLiteral("not_json"), QByteArrayLiteral("{\"iconCount\": [1, 2"));
    ok &= writeSeed(import, QStringLiteral("array.json"), QByteArrayLiteral("[]"));
    // 1 means that at least one seed could not be written; 2 is kept for wrong usage.
    return ok ? 0 : 1;
}
