// SPDX-License-Identifier: MIT
#include "cli/projectdiff.h"

#include "app/inputfile.h"
#include "project/parameterimage.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <algorithm>
#include <mutex>

namespace tessarom::cli {

namespace {

// What a picture file holds, as far as a reader can tell: a hash of its bytes, or why it
// cannot be read (two files missing alike show alike).
class PictureContents
{
public:
    // Compares by content, so two different paths with equal bytes count as the same picture.
    bool same(const QString& oldPath, const QString& newPath)
    {
        // One name on both sides is one file: its bytes are not read at all.
        if (oldPath == newPath)
            return true;
        return contentOf(oldPath) == contentOf(newPath);
    }

private:
    // Returns the hash or the failure text for a path and remembers either, so a picture used by
    // many screens is read once. The cache is keyed by the path as given, before carriage returns
    // are removed.
    QByteArray contentOf(const QString& path)
    {
        const auto known = m_contents.find(path);
        if (known != m_contents.end())
            return known->second;
        QString file = path;
        file.remove(QChar(0x000D));
        InputFile input(file);
        QByteArray content;
        // The braces make the shift 64 bits wide; a plain int could not hold 1 << 32.
        if (!input.open(qint64{1} << 32, QStringLiteral("a picture"))) {
            content = "unread: " + input.reason().toUtf8();
        } else {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            QByteArray block(1 << 16, Qt::Uninitialized);
            // Reading in blocks of 64 KiB keeps a large picture out of memory. The loop ends at 0
            // for the end of the file or below 0 for an error, and an error drops the partial hash
            // in favour of the reason.
            qint64 n = 0;
            while ((n = input.read(block.data(), block.size())) > 0)
                hash.addData(QByteArrayView(block.constData(), n));
            content = n < 0 ? "unread: " + input.reason().toUtf8() : hash.result();
        }
        m_contents.emplace(path, content);
        return content;
    }

    // Has no lock: it is filled only while records are compared, on the calling thread, before the
    // drawing threads start.
    std::map<QString, QByteArray> m_contents;
};

// Records a field only when its values differ, so an empty list means equal records.
void addField(std::vector<FieldChange>& fields, const char* name, const QJsonValue& oldValue,
              const QJsonValue& newValue)
{
    if (oldValue != newValue)
        fields.push_back({QString::fromLatin1(name), oldValue, newValue});
}

// Reads record n on both sides even when n lies past one side's count; that side then contributes
// whatever its table holds there.
std::vector<FieldChange> iconFields(const ParameterImage& a, const ParameterImage& b, int n)
{
    std::vector<FieldChange> f;
    addField(f, "number", a.iconNumber(n), b.iconNumber(n));
    addField(f, "description", a.iconDescription(n), b.iconDescription(n));
    addField(f, "picturePath", a.iconPicturePath(n), b.iconPicturePath(n));
    addField(f, "xs", a.iconXS(n), b.iconXS(n));
    addField(f, "ys", a.iconYS(n), b.iconYS(n));
    addField(f, "pictureWidth", a.iconPictureWidth(n), b.iconPictureWidth(n));
    addField(f, "pictureHeight", a.iconPictureHeight(n), b.iconPictureHeight(n));
    addField(f, "type", a.iconType(n), b.iconType(n));
    return f;
}

// Lists every slot, including those past the message's total of icons. A difference in an unused
// slot is therefore a field change, though it does not make the screen be drawn.
QJsonArray slotsJson(const ParameterImage& image, int m)
{
    QJsonArray values;
    for (int s = 0; s < static_cast<int>(layout::kMsgSlots); ++s)
        values.append(image.messageIcon(m, s));
    return values;
}

std::vector<FieldChange> messageFields(const ParameterImage& a, const ParameterImage& b, int m)
{
    std::vector<FieldChange> f;
    addField(f, "number", a.messageNumber(m), b.messageNumber(m));
    addField(f, "description", a.messageDescription(m), b.messageDescription(m));
    addField(f, "totalIcons", a.messageTotalIcons(m), b.messageTotalIcons(m));
    addField(f, "simpleCheckSum", a.messageSimpleCheckSum(m), b.messageSimpleCheckSum(m));
    addField(f, "timerDuration", a.messageTimerDuration(m), b.messageTimerDuration(m));
    addField(f, "icons", slotsJson(a, m), slotsJson(b, m));
    return f;
}

// A message has a screen as soon as it is within the count; an icon also needs a picture path.
// Counts are clamped to the table size, so a larger stored count does not reach past the table.
bool hasScreen(const ParameterImage& image, Screen s)
{
    if (s.kind == Screen::Kind::Message)
        return s.number <= std::min<int>(image.MessageCount(), layout::kMaxMessage);
    return s.number <= std::min<int>(image.IconCount(), layout::kMaxIcon) &&
           !image.iconPicturePath(s.number).isEmpty();
}

// Everything a screen's pixels depend on, compared side by side: for each icon it shows,
// the picture path, the position and the picture's bytes.
class ScreenInputs
{
public:
    ScreenInputs(const DiffSide& a, const DiffSide& b) : m_a(a), m_b(b) {}

    // The cheap comparisons come first, so files are read only when path and position agree. The
    // full paths may still differ then, because each side has its own root.
    bool sameIcon(int n)
    {
        const ParameterImage& a = *m_a.image;
        const ParameterImage& b = *m_b.image;
        return a.iconPicturePath(n) == b.iconPicturePath(n) && a.iconXS(n) == b.iconXS(n) &&
               a.iconYS(n) == b.iconYS(n) &&
               m_contents.same(fullPicturePath(m_a.rootDir, a.iconPicturePath(n)),
                               fullPicturePath(m_b.rootDir, b.iconPicturePath(n)));
    }

    // Errs towards "different": a wrong "no" only costs a drawing that finds equal pixels, while a
    // wrong "yes" would hide a change.
    bool same(Screen s)
    {
        if (s.kind == Screen::Kind::Icon)
            return sameIcon(s.number);
        const ParameterImage& a = *m_a.image;
        const ParameterImage& b = *m_b.image;
        const int m = s.number;
        // Only the slots in use count, and never more than a message has. Totals that differ
        // settle the matter before any slot is read.
        const int count =
            std::min<int>(a.messageTotalIcons(m), static_cast<int>(layout::kMsgSlots));
        if (count != std::min<int>(b.messageTotalIcons(m), static_cast<int>(layout::kMsgSlots)))
            return false;
        for (int k = 0; k < count; ++k) {
            const int v = a.messageIcon(m, k);
            if (v != b.messageIcon(m, k))
                return false;
            // Slot values are equal here, but the same icon number can stand for another picture
            // or position on each side. isIcon keeps values that are no icon number out of the
            // icon table.
            if (ParameterImage::isIcon(v) && !sameIcon(v))
                return false;
        }
        return true;
    }

    // Lets the record comparison share this cache, so a picture checked there is not hashed again
    // for the screens.
    PictureContents& contents() { return m_contents; }

private:
    const DiffSide& m_a;
    const DiffSide& m_b;
    PictureContents m_contents;
};

// Counts the pixels in which two screens differ and the box around them.
ScreenChange comparePixels(const ScreenRenderer& a, const ScreenRenderer& b)
{
    // Both renderers must have the same size: the row buffers and loop bounds come from `a` alone.
    ScreenChange change;
    const int w = a.width();
    std::vector<std::uint32_t> rowA(static_cast<std::size_t>(w));
    std::vector<std::uint32_t> rowB(static_cast<std::size_t>(w));
    // The box starts inside out, so the first differing pixel sets all four edges. Differences at
    // x 10 and 14 in row 3 give left 10, right 14, top and bottom 3: a box 5 wide and 1 high.
    int left = w;
    int top = a.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        a.row(y, rowA.data());
        b.row(y, rowB.data());
        for (int x = 0; x < w; ++x) {
            if (rowA[static_cast<std::size_t>(x)] == rowB[static_cast<std::size_t>(x)])
                continue;
            ++change.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Without a difference the edges still hold their start values, which would give a negative
    // size; the box stays at zero instead.
    if (change.pixels > 0) {
        change.x = left;
        change.y = top;
        change.width = right - left + 1;
        change.height = bottom - top + 1;
    }
    return change;
}

} // namespace

// Works in stages: compare the records and queue screens whose inputs differ, draw the queued ones
// in threads, merge the results, drop records that turned out unchanged, then hand one-sided
// screens to the sink. When it returns false, `diff` may hold records whose screens were not
// settled.
bool compareProjects(const DiffSide& oldSide, const DiffSide& newSide, int width, int height,
                     int jobs, ProjectDiff& diff, const ChangedScreenSink& sink, QString* error)
{
    const ParameterImage& a = *oldSide.image;
    const ParameterImage& b = *newSide.image;
    addField(diff.counts, "iconCount", a.IconCount(), b.IconCount());
    addField(diff.counts, "messageCount", a.MessageCount(), b.MessageCount());

    ScreenInputs inputs(oldSide, newSide);
    std::vector<Screen> toDraw;
    // Handles one record. The loops below stop at the larger count, so a number is past at most
    // one side's end: with 5 old icons and 7 new ones, 6 and 7 are Added.
    const auto compare = [&](Screen s, int oldCount, int newCount, int tableEnd) {
        RecordChange change;
        change.record = s;
        if (s.number > std::min(oldCount, tableEnd))
            change.status = RecordChange::Status::Added;
        else if (s.number > std::min(newCount, tableEnd))
            change.status = RecordChange::Status::Removed;
        change.fields = s.kind == Screen::Kind::Icon ? iconFields(a, b, s.number)
                                                     : messageFields(a, b, s.number);
        // A changed path already shows as a field, so contents are compared only under an equal,
        // non-empty path in a record both sides have.
        if (s.kind == Screen::Kind::Icon && change.status == RecordChange::Status::Changed &&
            !a.iconPicturePath(s.number).isEmpty() &&
            a.iconPicturePath(s.number) == b.iconPicturePath(s.number)) {
            change.picturePath = fullPicturePath(newSide.rootDir, b.iconPicturePath(s.number));
            change.pictureContentChanged = !inputs.contents().same(
                fullPicturePath(oldSide.rootDir, a.iconPicturePath(s.number)), change.picturePath);
        }
        const bool oldShown = hasScreen(a, s);
        const bool newShown = hasScreen(b, s);
        // A screen on one side only needs no comparison: the whole area counts as different. The
        // cast makes the product long long before it can overflow an int.
        if (oldShown != newShown) {
            ScreenChange screen;
            screen.oldShown = oldShown;
            screen.newShown = newShown;
            screen.pixels = static_cast<long long>(width) * height;
            screen.width = width;
            screen.height = height;
            change.screen = screen;
        } else if (oldShown && !inputs.same(s)) {
            toDraw.push_back(s);
        }
        // A record is also kept when this call has just queued its screen, which is what the last
        // test finds out. The merge after drawing looks up each queued screen's record and relies
        // on it being here.
        if (change.status != RecordChange::Status::Changed || !change.fields.empty() ||
            change.pictureContentChanged || change.screen ||
            (!toDraw.empty() && toDraw.back() == s))
            diff.records.push_back(change);
    };
    // The larger count covers added and removed records; the clamp keeps the numbers within the
    // table.
    const int icons = std::min<int>(std::max(a.IconCount(), b.IconCount()), layout::kMaxIcon);
    for (int n = 1; n <= icons; ++n)
        compare({Screen::Kind::Icon, n}, a.IconCount(), b.IconCount(), layout::kMaxIcon);
    const int messages =
        std::min<int>(std::max(a.MessageCount(), b.MessageCount()), layout::kMaxMessage);
    for (int m = 1; m <= messages; ++m)
        compare({Screen::Kind::Message, m}, a.MessageCount(), b.MessageCount(),
                layout::kMaxMessage);

    // The screens whose inputs differ, drawn on both sides side by side.
    std::vector<QStringList> oldPaths;
    std::vector<QStringList> newPaths;
    // Entry i of both path lists belongs to toDraw[i].
    for (const Screen& s : toDraw) {
        oldPaths.push_back(screenPicturePaths(a, oldSide.rootDir, s));
        newPaths.push_back(screenPicturePaths(b, newSide.rootDir, s));
    }
    SharedPictures oldPictures(oldPaths);
    SharedPictures newPictures(newPaths);
    struct Pair
    {
        // Both workers get the same size, as comparePixels requires.
        Pair(int w, int h) : oldWorker(w, h, false), newWorker(w, h, false) {}
        ScreenWorker oldWorker;
        ScreenWorker newWorker;
    };
    const int threads = std::max(jobs, 1);
    // One slot per thread, filled when that thread takes its first screen, so threads without work
    // create no renderers.
    std::vector<std::unique_ptr<Pair>> pairs(static_cast<std::size_t>(threads));
    // Each task writes only its own element, so no lock is needed. An element left empty means the
    // screen was drawn alike.
    std::vector<std::optional<ScreenChange>> drawn(toDraw.size());
    std::mutex errorMutex;
    QString threadError;
    const bool ok = runSideBySide(
        toDraw.size(), threads,
        [&](int t, std::size_t i) {
            std::unique_ptr<Pair>& pair = pairs[static_cast<std::size_t>(t)];
            if (!pair)
                pair = std::make_unique<Pair>(width, height);
            renderScreen(pair->oldWorker, oldPictures, a, oldSide.rootDir, toDraw[i]);
            renderScreen(pair->newWorker, newPictures, b, newSide.rootDir, toDraw[i]);
            const ScreenChange change =
                comparePixels(pair->oldWorker.renderer, pair->newWorker.renderer);
            if (change.pixels == 0)
                return true;
            drawn[i] = change;
            QString reason;
            // The sink runs here on a drawing thread, outside the lock, so it can be called for
            // several screens at once and must cope with that.
            if (!sink ||
                sink(toDraw[i], &pair->oldWorker.renderer, &pair->newWorker.renderer, &reason))
                return true;
            // Several sinks may fail together; the lock and the test for an empty text keep the
            // first reason. The caller must pass `error` in empty for it to be filled.
            const std::lock_guard<std::mutex> lock(errorMutex);
            if (error && error->isEmpty())
                *error = reason;
            return false;
        },
        &threadError, [&](int t) { pairs[static_cast<std::size_t>(t)].reset(); });
    if (!ok) {
        // A reason from a sink takes precedence over the general one from the threads.
        if (error && error->isEmpty())
            *error = threadError;
        return false;
    }
    // The threads are done, so the records can be changed without a lock.
    for (std::size_t i = 0; i < toDraw.size(); ++i) {
        const auto record =
            std::find_if(diff.records.begin(), diff.records.end(),
                         [&](const RecordChange& r) { return r.record == toDraw[i]; });
        if (drawn[i])
            record->screen = drawn[i];
    }
    // A screen drawn alike on both sides, in a record with nothing else changed, is no change.
    diff.records.erase(std::remove_if(diff.records.begin(), diff.records.end(),
                                      [](const RecordChange& r) {
                                          // Added and Removed records stay even with no other
                                          // difference, since their presence is the change.
                                          return r.status == RecordChange::Status::Changed &&
                                                 r.fields.empty() && !r.pictureContentChanged &&
                                                 !r.screen;
                                      }),
                       diff.records.end());
    // The sink for screens only one side has.
    if (sink)
        for (const RecordChange& r : diff.records)
            if (r.screen && (!r.screen->oldShown || !r.screen->newShown)) {
                // These screens were never queued, so they are drawn now, one after another on the
                // calling thread. Only the side that has the screen is composed; the sink gets
                // nullptr for the other.
                ScreenRenderer oldScreen(width, height, false);
                ScreenRenderer newScreen(width, height, false);
                if (r.screen->oldShown)
                    oldScreen.compose(a, oldSide.rootDir, r.record);
                if (r.screen->newShown)
                    newScreen.compose(b, newSide.rootDir, r.record);
                QString reason;
                if (!sink(r.record, r.screen->oldShown ? &oldScreen : nullptr,
                          r.screen->newShown ? &newScreen : nullptr, &reason)) {
                    if (error)
                        *error = reason;
                    return false;
                }
            }
    return true;
}

} // namespace tessarom::cli
