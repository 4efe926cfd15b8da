// SPDX-License-Identifier: MIT
#include "cli/diffpage.h"

#include "app/outputfile.h"
#include "cli/gallery.h"
#include "cli/htmltext.h"
#include "lcd/screentable.h"
#include "pictures/pngwriter.h"
#include "project/parameterimage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <vector>

namespace tessarom::cli {

namespace {

// Writes the HTML view of a comparison: up to three PNG pictures for a changed screen and an
// index.html that shows them side by side. A caller asks for possibleOutputs to check for clashes,
// calls makeFolder, then writeScreen for the changed screens, and finish last. The methods share
// no record of what was written; they agree because each derives the picture names from
// screenFileName with the same "-old", "-new" and "-difference" endings, and finish relies on the
// ProjectDiff to know which pictures exist.
constexpr std::uint32_t kChanged = 0xFFFF00FFu; // magenta

// A channel brought towards grey, so that the magenta stands out on any screen.
std::uint32_t dimmed(std::uint32_t pixel)
{
    std::uint32_t out = 0xFF000000u;
    // Quarters each of the three colour channels and lifts it by 0x90: 0x00 becomes 0x90 and 0xFF
    // becomes 0x90 + 0x3F = 0xCF. The sum stays within a byte, so no channel spills into the next,
    // and no dimmed pixel can equal the magenta with its 0xFF and 0x00 channels.
    for (int shift = 0; shift < 24; shift += 8)
        out |= (0x90u + ((pixel >> shift) & 0xFFu) / 4) << shift;
    return out;
}

// The result is HTML already, with strings escaped and quoted, and goes into the page as it is;
// escaping it again would show the entities. Array items are read as whole numbers and joined by
// spaces, so [1, 2] becomes 1 2.
QString jsonValueText(const QJsonValue& v)
{
    if (v.isString())
        return QStringLiteral("&quot;%1&quot;").arg(htmlText(v.toString()));
    if (v.isArray()) {
        QStringList items;
        for (const auto& item : v.toArray())
            items << QString::number(item.toInteger());
        return items.join(QLatin1Char(' '));
    }
    return QString::number(v.toInteger());
}

} // namespace

// Touches no file, so the object can be asked for its outputs before the folder exists.
DiffPage::DiffPage(const QString& folder, const ScreenResolution& resolution,
                   const ParameterImage& oldImage, const ParameterImage& newImage)
    : m_folder(folder), m_resolution(resolution), m_old(oldImage), m_new(newImage)
{
}

QString DiffPage::path(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

// Any difference gives the same magenta, however small. Equal pixels keep a faint trace of the
// picture: black 0xFF000000 becomes 0xFF909090.
std::uint32_t DiffPage::differencePixel(std::uint32_t oldPixel, std::uint32_t newPixel)
{
    return oldPixel == newPixel ? dimmed(newPixel) : kChanged;
}

// An upper bound, worked out without touching the disk: it names three pictures for every screen
// of either project, changed or not. Three old screens and two new ones with one in common make
// four screens, so 12 pictures and the index, 13 names.
QStringList DiffPage::possibleOutputs() const
{
    QStringList outputs{path(QStringLiteral("index.html"))};
    std::vector<Screen> screens = projectScreens(m_old);
    // A screen found in both projects is taken once, so its names are not listed as clashing with
    // themselves.
    for (const Screen& s : projectScreens(m_new))
        if (std::find(screens.begin(), screens.end(), s) == screens.end())
            screens.push_back(s);
    for (const Screen& s : screens)
        for (const char* side : {"-old", "-new", "-difference"})
            outputs << path(screenFileName(s, QString::fromLatin1(side)));
    return outputs;
}

bool DiffPage::makeFolder(QString* error) const
{
    // An existing folder is used as it is, with its contents left alone; a missing one is made
    // together with its parents. Something else under that name is refused before mkpath is tried.
    const QFileInfo info(m_folder);
    if (info.exists() && !info.isDir()) {
        *error = QStringLiteral("%1: not a folder").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    if (!info.exists() && !QDir().mkpath(m_folder)) {
        *error =
            QStringLiteral("%1: cannot make the folder").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    return true;
}

// A null renderer means that side does not show the screen. Its picture is then skipped, and so is
// the difference, which needs both. The first picture that fails ends the call with false, and
// those written before it remain.
bool DiffPage::writeScreen(Screen screen, const ScreenRenderer* oldScreen,
                           const ScreenRenderer* newScreen, QString* error) const
{
    const int w = m_resolution.width;
    const int h = m_resolution.height;
    const std::pair<const char*, const ScreenRenderer*> sides[] = {{"-old", oldScreen},
                                                                   {"-new", newScreen}};
    for (const auto& side : sides) {
        const ScreenRenderer* renderer = side.second;
        if (!renderer)
            continue;
        if (!writePngRgb(
                path(screenFileName(screen, QString::fromLatin1(side.first))), w, h,
                [renderer](int y, std::uint32_t* row) { renderer->row(y, row); }, error,
                manyFiles()))
            return false;
    }
    if (!oldScreen || !newScreen)
        return true;
    return writePngRgb(
        path(screenFileName(screen, QStringLiteral("-difference"))), w, h,
        [&](int y, std::uint32_t* row) {
            // The old row needs its own buffer, while the new row is drawn straight into the
            // output and replaced pixel by pixel. Each position is read before it is overwritten,
            // so no second buffer is needed.
            std::vector<std::uint32_t> before(static_cast<std::size_t>(w));
            oldScreen->row(y, before.data());
            newScreen->row(y, row);
            for (std::size_t x = 0; x < before.size(); ++x)
                row[x] = differencePixel(before[x], row[x]);
        },
        error, manyFiles());
}

// Builds the whole page in memory from diff, then stores it. The flags oldShown and newShown
// decide which pictures are linked, so they have to match the renderers that writeScreen was
// given.
bool DiffPage::finish(const ProjectDiff& diff, const QString& oldName, const QString& newName,
                      int lcdType, QString* error) const
{
    const int w = m_resolution.width;
    const int h = m_resolution.height;
    // A missing picture becomes a box of the same size, so the old, new and difference columns
    // keep their places.
    const auto picture = [&](Screen s, const char* side, bool shown, const QString& label) {
        if (!shown)
            return QStringLiteral("<div class=\"none\" style=\"width:%1px;height:%2px\">none</div>")
                .arg(w)
                .arg(h);
        return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\">")
            .arg(screenFileName(s, QString::fromLatin1(side)))
            .arg(w)
            .arg(h)
            .arg(label);
    };
    QString rows;
    for (const RecordChange& r : diff.records) {
        const Screen s = r.record;
        const QString name = QStringLiteral("%1 %2")
                                 .arg(s.kind == Screen::Kind::Icon ? QStringLiteral("icon")
                                                                   : QStringLiteral("message"))
                                 .arg(s.number);
        // A removed record is described from the old project, the one that still has it; an added
        // or changed record takes its description from the new one.
        const ParameterImage& shown = r.status == RecordChange::Status::Removed ? m_old : m_new;
        const QString description = s.kind == Screen::Kind::Icon
                                        ? shown.iconDescription(s.number)
                                        : shown.messageDescription(s.number);
        QString facts;
        for (const FieldChange& f : r.fields)
            facts += QStringLiteral("<li><code>%1</code>: %2 &rarr; %3</li>")
                         .arg(f.name, jsonValueText(f.oldValue), jsonValueText(f.newValue));
        if (r.pictureContentChanged)
            facts += QStringLiteral("<li>picture <code>%1</code>: the file's bytes differ</li>")
                         .arg(htmlText(r.picturePath));
        QString screens;
        if (r.screen) {
            const ScreenChange& c = *r.screen;
            facts +=
                QStringLiteral("<li class=\"pixels\">%1 pixels differ in %2x%3 at (%4,%5)</li>")
                    .arg(c.pixels)
                    .arg(c.width)
                    .arg(c.height)
                    .arg(c.x)
                    .arg(c.y);
            screens = QStringLiteral("<div class=\"screens\"><figure>%1<figcaption>old</figcaption>"
                                     "</figure><figure>%2<figcaption>new</figcaption></figure>"
                                     "<figure>%3<figcaption>difference</figcaption></figure></div>")
                          .arg(picture(s, "-old", c.oldShown, name + QStringLiteral(" old")),
                               picture(s, "-new", c.newShown, name + QStringLiteral(" new")),
                               picture(s, "-difference", c.oldShown && c.newShown,
                                       name + QStringLiteral(" difference")));
        }
        // The section's id is the picture name without its last four characters, the extension, so
        // a link can lead to a single record.
        rows += QStringLiteral("<section id=\"%1\" class=\"change\"><h2>%2 <span "
                               "class=\"description\">%3</span></h2><ul>%4</ul>%5</section>\n")
                    .arg(screenFileName(s).chopped(4), name, htmlText(description), facts, screens);
    }
    QString counts;
    for (const FieldChange& f : diff.counts)
        counts += QStringLiteral("<li><code>%1</code>: %2 &rarr; %3</li>")
                      .arg(f.name, jsonValueText(f.oldValue), jsonValueText(f.newValue));
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>%1 &rarr; %2</title>\n<style>\n"
            "body{font:14px/1.4 sans-serif;margin:16px;color:#222;background:#eee}\n"
            "h1{font-size:20px;margin:0 0 4px}h2{font-size:17px;margin:0 0 4px}\n"
            "section{background:#fff;border:1px solid #bbb;padding:8px;margin:12px 0}\n"
            "ul{margin:4px 0 8px;padding-left:20px}\n"
            ".screens{display:flex;flex-wrap:wrap;gap:12px}figure{margin:0}\n"
            "img{display:block;image-rendering:pixelated;outline:1px solid #999}\n"
            ".none{display:flex;align-items:center;justify-content:center;background:#ddd;"
            "color:#666}\n</style>\n</head>\n<body>\n<h1>%1 &rarr; %2</h1>\n"
            "<p>Screen %3 (type %4): %5 records changed.</p>\n<ul>%6</ul>\n%7</body>\n</html>\n")
            .arg(htmlText(oldName), htmlText(newName), QLatin1String(m_resolution.label))
            .arg(lcdType)
            .arg(diff.records.size())
            .arg(counts, rows.isEmpty() ? QStringLiteral("<p>The screens and records are the "
                                                         "same.</p>\n")
                                        : rows);
    // The pictures are brought to the disk before the index that refers to them, so that a crash
    // does not leave a finished page with pictures missing. If this fails, no index is written.
    if (!syncFileSystem(m_folder, error))
        return false;
    OutputFile out(path(QStringLiteral("index.html")),
                   OutputFile::Options{false, false, false, true});
    // The steps stop at the first failure, and errorString then tells about that one. The index
    // counts as written only after commit.
    if (out.open() && out.write(page.toUtf8()) && out.commit())
        return true;
    *error = out.errorString();
    return false;
}

} // namespace tessarom::cli
