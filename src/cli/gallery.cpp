// SPDX-License-Identifier: MIT
#include "cli/gallery.h"

#include "app/outputfile.h"
#include "app/outputguard.h"
#include "cli/htmltext.h"
#include "cli/projectinput.h"
#include "lcd/screentable.h"
#include "pictures/pngwriter.h"
#include "project/parameterimage.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <set>

namespace tessarom::cli {

// Draws the screens of a project as PNG files and builds the index.html that shows them.
// writeGallery fixes the output names, checks them against the inputs, makes the folder, has
// threads draw the pictures, and writes the page at the end. galleryPage puts the page together
// from one figure for each screen. The file names on disk and in the page's img tags both come
// from screenFileName, so a change to the naming has to stay in that one place.
QString screenFileName(Screen screen, const QString& suffix)
{
    // The numbers are padded with zeros so that names sort in number order: message 7 gives
    // message-007.png, and icon 42 with the suffix "-old" gives icon-0042-old.png.
    return screen.kind == Screen::Kind::Message ? QStringLiteral("message-%1%2.png")
                                                      .arg(screen.number, 3, 10, QLatin1Char('0'))
                                                      .arg(suffix)
                                                : QStringLiteral("icon-%1%2.png")
                                                      .arg(screen.number, 4, 10, QLatin1Char('0'))
                                                      .arg(suffix);
}

namespace {

// The picture size goes in twice, plain and doubled: a screen of 240 by 64 gives 240px by 64px,
// and 480px by 128px while the box is checked. The ~ selector works only because galleryPage puts
// the check box before main, as its sibling. A percent sign followed by a digit in this text would
// be taken as a marker by arg().
QString styleSheet(const ScreenResolution& screen)
{
    // The 2x switch is a check box whose state the style sheet reads: no script.
    return QStringLiteral(
               "body{font:14px/1.4 sans-serif;margin:16px;color:#222;background:#eee}\n"
               "h1{font-size:20px;margin:0 0 4px}h2{font-size:17px;margin:20px 0 8px}\n"
               ".grid{display:flex;flex-wrap:wrap;gap:12px;align-items:flex-start}\n"
               "figure{margin:0;padding:8px;background:#fff;border:1px solid #bbb}\n"
               "figure:target{outline:3px solid #0a5cc2}\n"
               "img{display:block;image-rendering:pixelated;width:%1px;height:%2px}\n"
               "figcaption{width:%1px;overflow-wrap:anywhere;margin-top:6px}\n"
               "#zoom:checked~main img{width:%3px;height:%4px}\n"
               "#zoom:checked~main figcaption{width:%3px}\n"
               "dl{display:grid;grid-template-columns:auto 1fr;gap:0 8px;margin:4px 0 0}\n"
               "dt{color:#666}dd{margin:0}\n")
        .arg(screen.width)
        .arg(screen.height)
        .arg(2 * screen.width)
        .arg(2 * screen.height);
}

// The src is a bare file name, so the page must lie in the same folder as the pictures. The label
// goes into the attribute unescaped; both callers build it from a fixed word and a number.
QString pictureHtml(Screen screen, const QString& label, const ScreenResolution& resolution)
{
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\">")
        .arg(screenFileName(screen))
        .arg(resolution.width)
        .arg(resolution.height)
        .arg(label);
}

// The value is inserted as HTML, which lets a caller pass links or a code element. Text from the
// project must therefore go through htmlText before it gets here.
QString htmlField(const QString& name, const QString& valueHtml)
{
    return QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(name, valueHtml);
}

QString messageFigure(const ParameterImage& image, int m, const std::set<int>& shownIcons,
                      const ScreenResolution& resolution)
{
    QStringList icons;
    // The stored total may be larger than the slots a message has, so the loop stops at the last
    // slot.
    const int slotCount =
        std::min<int>(image.messageTotalIcons(m), static_cast<int>(layout::kMsgSlots));
    for (int k = 0; k < slotCount; ++k) {
        const int v = image.messageIcon(m, k);
        // Icon numbers start at 1. A slot holding 0 or a number beyond the table names no icon and
        // is left out of the list.
        if (v < 1 || v > layout::kMaxIcon)
            continue;
        // An icon becomes a link only when this page has a figure for it; otherwise its number
        // stands as plain text, so no link leads nowhere.
        icons << (shownIcons.count(v) ? QStringLiteral("<a href=\"#icon-%1\">%1</a>").arg(v)
                                      : QString::number(v));
    }
    const QString label = QStringLiteral("message %1").arg(m);
    // The number is filled in first, then the four texts in a single arg() call. That call does
    // not search the texts it inserts, so a description such as "50%4" stays as written; separate
    // calls would replace the %4 in it.
    return QStringLiteral("<figure id=\"message-%1\" class=\"message\">%2<figcaption><b>Message "
                          "%1</b> <span class=\"description\">%3</span><dl>%4%5</dl>"
                          "</figcaption></figure>\n")
        .arg(m)
        .arg(pictureHtml({Screen::Kind::Message, m}, label, resolution),
             htmlText(image.messageDescription(m)),
             htmlField(QStringLiteral("Timer"), QString::number(image.messageTimerDuration(m))),
             htmlField(QStringLiteral("Icons"),
                       icons.isEmpty() ? QStringLiteral("none") : icons.join(QLatin1Char(' '))));
}

// The id carries the number without padding, unlike the file name, because the links made in
// messageFigure point to that form: icon 42 is #icon-42.
QString iconFigure(const ParameterImage& image, int n, const ScreenResolution& resolution)
{
    const QString label = QStringLiteral("icon %1").arg(n);
    return QStringLiteral("<figure id=\"icon-%1\" class=\"icon\">%2<figcaption><b>Icon %1</b> "
                          "<span class=\"description\">%3</span><dl>%4%5%6</dl></figcaption>"
                          "</figure>\n")
        .arg(n)
        .arg(pictureHtml({Screen::Kind::Icon, n}, label, resolution),
             htmlText(image.iconDescription(n)),
             htmlField(QStringLiteral("Picture"),
                       QStringLiteral("<code>%1</code>").arg(htmlText(image.iconPicturePath(n)))),
             htmlField(QStringLiteral("Position"),
                       QStringLiteral("%1, %2").arg(image.iconXS(n)).arg(image.iconYS(n))),
             htmlField(QStringLiteral("Size"), QStringLiteral("%1 x %2")
                                                   .arg(image.iconPictureWidth(n))
                                                   .arg(image.iconPictureHeight(n))));
}

} // namespace

QByteArray galleryPage(const ParameterImage& image, const QString& title,
                       const std::vector<Screen>& screens, int lcdType)
{
    // The result is used without a test for null, so lcdType must be a type the screen table
    // knows.
    const ScreenResolution& resolution = *screenForType(lcdType);
    // The icons are collected in a pass of their own, since a message's figure needs the whole set
    // to decide on its links, whatever the order of the screens.
    std::set<int> shownIcons;
    int messages = 0;
    for (const Screen& s : screens) {
        if (s.kind == Screen::Kind::Icon)
            shownIcons.insert(s.number);
        else
            ++messages;
    }
    QString messageGrid;
    QString iconGrid;
    for (const Screen& s : screens) {
        if (s.kind == Screen::Kind::Message)
            messageGrid += messageFigure(image, s.number, shownIcons, resolution);
        else
            iconGrid += iconFigure(image, s.number, resolution);
    }
    const QString none = QStringLiteral("<p>None.</p>\n");
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>%1</title>\n<style>\n%2</style>\n</head>\n<body>\n<h1>%1</h1>\n"
            "<p>Screen %3 (type %4): %5 messages, %6 icons with a picture.</p>\n"
            "<input type=\"checkbox\" id=\"zoom\"> <label for=\"zoom\">Show at 2x</label>\n"
            "<main>\n<h2 id=\"messages\">Messages</h2>\n<div class=\"grid\">\n%7</div>\n"
            "<h2 id=\"icons\">Icons</h2>\n<div class=\"grid\">\n%8</div>\n</main>\n"
            "</body>\n</html>\n")
            .arg(htmlText(title), styleSheet(resolution), QLatin1String(resolution.label))
            .arg(lcdType)
            .arg(messages)
            .arg(shownIcons.size())
            .arg(messageGrid.isEmpty() ? none : messageGrid, iconGrid.isEmpty() ? none : iconGrid);
    return page.toUtf8();
}

namespace {

// The folder the gallery goes into, made when missing.
bool makeFolder(const QString& folder, const CliIo& io)
{
    // A file in the folder's place gets its own message. An existing folder is accepted with
    // whatever it holds, and mkpath also makes missing parent folders.
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        io.error(QStringLiteral("%1: not a folder").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        io.error(
            QStringLiteral("%1: cannot make the folder").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
}

} // namespace

OutputFile::Options manyFiles()
{
    OutputFile::Options options;
    options.dashIsStdout = false;
    options.filesOnly = true;
    options.syncEach = false;
    return options;
}

namespace {

// The first step that fails ends the chain, so commit() is not reached after a failed write.
// *error is set only on failure.
bool writePage(const QString& path, const QByteArray& page, QString* error)
{
    OutputFile out(path, OutputFile::Options{false, false, false, true});
    if (out.open() && out.write(page) && out.commit())
        return true;
    *error = out.errorString();
    return false;
}

} // namespace

int writeGallery(const ProjectInput& input, const GalleryOptions& options, const CliIo& io)
{
    const ParameterImage& image = input.image();
    const ScreenResolution& resolution = *screenForType(options.lcdType);
    const std::vector<Screen> screens = projectScreens(image);
    const QDir folder(options.folder);
    const QString indexPath = folder.filePath(QStringLiteral("index.html"));
    // The page is entry 0, so the picture of screens[i] is entry i + 1. The drawing threads rely
    // on this offset.
    QStringList outputs{indexPath};
    for (const Screen& s : screens)
        outputs << folder.filePath(screenFileName(s));
    OutputGuard guard;
    // The folder may not exist yet: it is made only after the check, so that a refused run leaves
    // no empty folder behind.
    for (const QString& output : outputs)
        guard.addOutput(QStringLiteral("--output-dir"), output, OutputGuard::Folder::MadeLater);
    input.addInputs(guard);
    addSettingsInput(guard);
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;
    if (!makeFolder(options.folder, io))
        return kFailure;

    std::vector<QStringList> paths;
    paths.reserve(screens.size());
    for (const Screen& s : screens)
        paths.push_back(screenPicturePaths(image, input.rootDir(), s));
    SharedPictures pictures(paths);
    // One place for each thread, and at least one even when jobs is 0 or less. A thread touches
    // only its own place, so the vector needs no lock as long as it is not resized while threads
    // run.
    std::vector<std::unique_ptr<ScreenWorker>> workers(
        static_cast<std::size_t>(std::max(options.jobs, 1)));
    std::mutex errorMutex;
    QString firstError;
    QString threadError;
    const bool written = runSideBySide(
        screens.size(), options.jobs,
        [&](int thread, std::size_t i) {
            // The worker is made at the thread's first screen and used again for its later ones. A
            // thread that gets no screen makes none.
            std::unique_ptr<ScreenWorker>& worker = workers[static_cast<std::size_t>(thread)];
            if (!worker)
                worker = std::make_unique<ScreenWorker>(resolution.width, resolution.height,
                                                        options.deviceColours);
            renderScreen(*worker, pictures, image, input.rootDir(), screens[i]);
            const ScreenRenderer& renderer = worker->renderer;
            QString error;
            // The rows are taken from this thread's own renderer while the file is being written,
            // so the worker must not start another screen before this returns.
            if (writePngRgb(
                    outputs.at(static_cast<qsizetype>(i) + 1), renderer.width(), renderer.height(),
                    [&](int y, std::uint32_t* row) { renderer.row(y, row); }, &error, manyFiles()))
                return true;
            // Several threads can fail at once. The first to take the lock sets the message, which
            // need not be that of the lowest screen, and later ones are dropped.
            const std::lock_guard<std::mutex> lock(errorMutex);
            if (firstError.isEmpty())
                firstError = error;
            return false;
        },
        &threadError, [&](int thread) { workers[static_cast<std::size_t>(thread)].reset(); });
    // A picture's own error is preferred to the one from the thread runner. If the pictures
    // succeed, the sync or the page write below puts its error here instead.
    QString error = firstError.isEmpty() ? threadError : firstError;
    // The page comes last, so it never shows a picture that is not there (or not on disk).
    if (written && syncFileSystem(options.folder, &error) &&
        writePage(
            indexPath,
            galleryPage(image, QFileInfo(input.projectFile()).fileName(), screens, options.lcdType),
            &error))
        return kSuccess;
    io.error(QStringLiteral("%1").arg(error));
    return kFailure;
}

} // namespace tessarom::cli
