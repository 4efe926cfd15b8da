// SPDX-License-Identifier: MIT
#include "cli/screenrenderer.h"

#include "lcd/lcdsurface.h"
#include "project/parameterimage.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace tessarom::cli {

std::vector<Screen> projectScreens(const ParameterImage& image)
{
    std::vector<Screen> screens;
    const int messages = std::min<int>(image.MessageCount(), layout::kMaxMessage);
    for (int m = 1; m <= messages; ++m)
        screens.push_back({Screen::Kind::Message, m});
    const int icons = std::min<int>(image.IconCount(), layout::kMaxIcon);
    for (int n = 1; n <= icons; ++n)
        if (!image.iconPicturePath(n).isEmpty())
            screens.push_back({Screen::Kind::Icon, n});
    return screens;
}

QStringList screenPicturePaths(const ParameterImage& image, const QString& rootDir, Screen screen)
{
    QStringList paths;
    if (screen.kind == Screen::Kind::Icon) {
        const QString path = iconPictureFullPath(image, rootDir, screen.number);
        if (hasPictureReader(path))
            paths << path;
        return paths;
    }
    // The slotCount composeMessage loads, with the path it gives LoadPicture.
    const int slotCount =
        std::min<int>(image.messageTotalIcons(screen.number), static_cast<int>(layout::kMsgSlots));
    for (int k = 0; k < slotCount; ++k) {
        const int v = image.messageIcon(screen.number, k);
        if (!ParameterImage::isIcon(v))
            continue;
        const QString path = fullPicturePath(rootDir, image.iconPicturePath(v));
        if (hasPictureReader(path) && !paths.contains(path))
            paths << path;
    }
    return paths;
}

SharedPictures::SharedPictures(const std::vector<QStringList>& pathsOfScreens,
                               std::size_t budgetBytes)
    : m_budget(budgetBytes)
{
    for (const QStringList& paths : pathsOfScreens)
        for (const QString& path : paths)
            ++m_entries[path].uses;
}

namespace {

// The reader's work copied out of the scratch, sized to what it wrote.
struct PictureCopy
{
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint16_t> words;
};

std::shared_ptr<const PictureAhead> keepApart(PictureAhead ahead, std::size_t& bytes)
{
    auto copy = std::make_shared<PictureCopy>();
    const std::size_t pixels = std::min(ahead.result.pixelsWritten, kFramePixels);
    const std::size_t words = std::min(ahead.result.wordsWritten, kPictureWordCount);
    if (ahead.pixels)
        copy->pixels.assign(ahead.pixels, ahead.pixels + pixels);
    if (ahead.words)
        copy->words.assign(ahead.words, ahead.words + words);
    bytes = pixels * sizeof(std::uint32_t) + words * sizeof(std::uint16_t);
    ahead.pixels = copy->pixels.data();
    ahead.words = copy->words.data();
    ahead.storage = std::move(copy);
    return std::make_shared<const PictureAhead>(std::move(ahead));
}

} // namespace

std::shared_ptr<const PictureAhead>
SharedPictures::acquire(const QString& path, DecodeScratch& scratch, ReaderMemory& memory)
{
    // The table is made whole before any thread asks and never changes its shape after: only
    // the entries' contents do, under the mutex.
    const auto known = m_entries.find(path);
    if (known == m_entries.end()) {
        // No screen counted on it: decoded for this one alone.
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_decodes;
        }
        std::size_t bytes = 0;
        return keepApart(decodeAhead(path, scratch, memory, false), bytes);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    Entry& entry = known->second;
    m_decoded.wait(lock, [&] { return !entry.decoding; });
    if (entry.picture)
        return entry.picture;
    entry.decoding = true;
    lock.unlock();
    std::size_t bytes = 0;
    std::shared_ptr<const PictureAhead> picture;
    try {
        picture = keepApart(decodeAhead(path, scratch, memory, false), bytes);
    } catch (...) {
        // Whoever waits for it reads it then: nobody waits for good.
        lock.lock();
        entry.decoding = false;
        lock.unlock();
        m_decoded.notify_all();
        throw;
    }
    lock.lock();
    ++m_decodes;
    entry.decoding = false;
    // Kept for the screens after this one, if any, and if it fits.
    if (entry.uses > 1 && m_kept + bytes <= m_budget) {
        entry.picture = picture;
        entry.bytes = bytes;
        m_kept += bytes;
    }
    lock.unlock();
    m_decoded.notify_all();
    return picture;
}

void SharedPictures::release(const QString& path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(path);
    if (it == m_entries.end())
        return;
    Entry& entry = it->second;
    if (--entry.uses > 0)
        return;
    m_kept -= entry.bytes;
    entry.bytes = 0;
    entry.picture.reset();
}

int SharedPictures::decodes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_decodes;
}

ScreenRenderer::ScreenRenderer(int width, int height, bool deviceColours)
    : m_width(width), m_height(height), m_deviceColours(deviceColours)
{
}

void ScreenRenderer::reset()
{
    PictureBuffers& buffers = *m_work.buffers;
    const std::size_t area = std::min<std::size_t>(
        static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), kFramePixels);
    // The screen area is cleared by every selection; beyond it a fresh window's buffers hold
    // zeros, which a picture of a size but no pixels shows.
    if (m_written > area) {
        std::fill(buffers.FrameBuffer.get() + area, buffers.FrameBuffer.get() + m_written, 0u);
        std::fill(buffers.StagingBuffer.get() + area, buffers.StagingBuffer.get() + m_written, 0u);
    }
    m_written = area;
    m_work.view = LcdViewState{};
    m_work.descriptor = PictureDescriptor{};
    layOutFrame(m_work.view, buffers, m_width, m_height);
}

void ScreenRenderer::compose(const ParameterImage& image, const QString& rootDir, Screen screen,
                             const PictureLookup& ahead)
{
    reset();
    const auto lookup = [&](const QString& path) -> const PictureAhead* {
        const PictureAhead* picture = ahead ? ahead(path) : nullptr;
        // A reader that runs here may write anywhere.
        const std::size_t written = picture ? std::min(picture->result.pixelsWritten, kFramePixels)
                                    : hasPictureReader(path) ? kFramePixels
                                                             : 0;
        m_written = std::max(m_written, written);
        return picture;
    };
    if (screen.kind == Screen::Kind::Icon) {
        m_work.view.composite = 0;
        const QString path = iconPictureFullPath(image, rootDir, screen.number);
        selectIconPicture(m_work.ctx, m_work.descriptor, image, rootDir, screen.number,
                          path.isEmpty() ? nullptr : lookup(path));
    } else {
        m_work.view.composite = 1;
        composeMessage(m_work.ctx, m_work.descriptor, image, rootDir, screen.number, lookup);
    }
}

void ScreenRenderer::row(int y, std::uint32_t* out) const
{
    composeSurfaceRows(m_work.view, *m_work.buffers, m_width, m_height, y, 1, out);
    if (m_deviceColours)
        applyDeviceColours(out, static_cast<std::size_t>(m_width));
}

std::vector<std::uint32_t> ScreenRenderer::pixels() const
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(m_width) *
                                   static_cast<std::size_t>(m_height));
    composeSurface(m_work.view, *m_work.buffers, m_width, m_height, out.data());
    if (m_deviceColours)
        applyDeviceColours(out.data(), out.size());
    return out;
}

void renderScreen(ScreenWorker& worker, SharedPictures& pictures, const ParameterImage& image,
                  const QString& rootDir, Screen screen)
{
    const QStringList paths = screenPicturePaths(image, rootDir, screen);
    std::vector<std::shared_ptr<const PictureAhead>> held;
    held.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        if (!worker.scratch)
            worker.scratch = std::make_unique<DecodeScratch>();
        held.push_back(pictures.acquire(path, *worker.scratch, worker.memory));
    }
    worker.renderer.compose(image, rootDir, screen, [&](const QString& path) {
        const qsizetype i = paths.indexOf(path);
        return i < 0 ? nullptr : held[static_cast<std::size_t>(i)].get();
    });
    for (const QString& path : paths)
        pictures.release(path);
}

bool runSideBySide(std::size_t count, int threads,
                   const std::function<bool(int thread, std::size_t i)>& work, QString* error,
                   const std::function<void(int thread)>& retire)
{
    std::mutex mutex;
    std::size_t next = 0;
    std::vector<std::size_t> again; // items whose thread ran out of memory
    int running = 0;
    bool failed = false;
    bool outOfMemory = false;
    // The next item for a thread; false when there is none left or a call failed.
    const auto take = [&](std::size_t& i) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (failed)
            return false;
        if (!again.empty()) {
            i = again.back();
            again.pop_back();
            return true;
        }
        if (next >= count)
            return false;
        i = next++;
        return true;
    };
    const auto run = [&](int thread) {
        std::size_t i = 0;
        while (take(i)) {
            // An exception must not leave a thread: it would end the process. A thread that
            // ran out of memory retires, and its item goes to one that still runs; when none
            // is left, the memory is not there.
            try {
                if (!work(thread, i)) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    failed = true;
                }
            } catch (const std::bad_alloc&) {
                if (retire)
                    retire(thread);
                const std::lock_guard<std::mutex> lock(mutex);
                again.push_back(i);
                if (--running == 0) {
                    failed = true;
                    outOfMemory = true;
                }
                return;
            }
        }
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
    };
    const int n = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(threads, 1)), std::max<std::size_t>(count, 1)));
    std::vector<std::thread> helpers;
    running = 1;
    try {
        helpers.reserve(static_cast<std::size_t>(n - 1));
        for (int t = 1; t < n; ++t) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++running;
            }
            try {
                helpers.emplace_back(run, t);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                --running;
                throw;
            }
        }
    } catch (const std::exception&) {
        // No room for another thread: the ones there are do the work.
    }
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
    // Items a retired thread left while others were already done.
    if (!failed && !again.empty()) {
        failed = true;
        outOfMemory = true;
    }
    if (outOfMemory && error && error->isEmpty())
        *error = QStringLiteral("not enough memory");
    return !failed;
}

} // namespace tessarom::cli
