// SPDX-License-Identifier: MIT
#pragma once

#include "flash/pictureworkspace.h"
#include "flash/selection.h"
#include "pictures/pictureahead.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tessarom {
class ParameterImage;
}

namespace tessarom::cli {

// One screen of a project: an icon as icon mode shows it, or a message as message mode
// composes it.
struct Screen
{
    enum class Kind
    {
        Icon,
        Message,
    };
    Kind kind = Kind::Icon;
    int number = 0;
    bool operator==(const Screen&) const = default;
};

// The screens of a project: messages 1..min(MessageCount, 511), then the icons
// 1..min(IconCount, 1023) that have a picture path.
std::vector<Screen> projectScreens(const ParameterImage& image);

// The full paths of pictures the screen reads, each once, in the order it loads them (a path
// no reader takes is read by none).
QStringList screenPicturePaths(const ParameterImage& image, const QString& rootDir, Screen screen);

// Pictures decoded once for many screens, by the full path LoadPicture is given, for
// threads that render side by side. A picture is decoded by the first screen that asks for
// it (the others wait for it) and kept while screens that need it remain, as long as all
// that is kept stays within the budget; past the budget a picture is decoded again for
// each screen, so memory stays bounded whatever the project holds.
class SharedPictures
{
public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{512} << 20;

    // pathsOfScreens[i]: screenPicturePaths of screen i, which says how often each picture
    // is asked for.
    explicit SharedPictures(const std::vector<QStringList>& pathsOfScreens,
                            std::size_t budgetBytes = kDefaultBudgetBytes);

    // The picture of `path`, decoded with `scratch` and `memory` when nobody holds it.
    std::shared_ptr<const PictureAhead> acquire(const QString& path, DecodeScratch& scratch,
                                                ReaderMemory& memory);
    // One screen that asked for `path` is done with it.
    void release(const QString& path);
    // How many times a reader ran.
    int decodes() const;

private:
    struct Entry
    {
        int uses = 0; // screens still to come for it
        bool decoding = false;
        std::shared_ptr<const PictureAhead> picture;
        std::size_t bytes = 0;
    };

    std::map<QString, Entry> m_entries;
    const std::size_t m_budget;
    std::size_t m_kept = 0;
    int m_decodes = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_decoded;
};

// Draws screens of one size as a freshly opened virtual LCD window shows them, which is what
// render writes, on one set of picture buffers used again for every screen: what one screen
// leaves in them is cleared before the next, so no screen sees another's pixels.
class ScreenRenderer
{
public:
    ScreenRenderer(int width, int height, bool deviceColours);

    // Composes the screen; `ahead` gives the pictures decoded for it (nullptr: read).
    void compose(const ParameterImage& image, const QString& rootDir, Screen screen,
                 const PictureLookup& ahead = {});
    // Row y of the composed screen (width() words); any thread may read rows at once.
    void row(int y, std::uint32_t* out) const;
    std::vector<std::uint32_t> pixels() const;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    void reset();

    int m_width;
    int m_height;
    bool m_deviceColours;
    PictureWorkspace m_work;
    // Pixels of both 32-bit buffers from the first that the last screen may have written;
    // buffers just made are all zero.
    std::size_t m_written = 0;
};

// A thread's tools for rendering screens with shared pictures.
struct ScreenWorker
{
    ScreenWorker(int width, int height, bool deviceColours) : renderer(width, height, deviceColours)
    {
    }
    ScreenRenderer renderer;
    std::unique_ptr<DecodeScratch> scratch; // made on the first picture decoded
    ReaderMemory memory;
};

// Composes `screen` on the worker's renderer, its pictures taken from `pictures`.
void renderScreen(ScreenWorker& worker, SharedPictures& pictures, const ParameterImage& image,
                  const QString& rootDir, Screen screen);

// Runs work(thread, i) for every i below count on `threads` threads (thread is 0 to
// threads - 1; fewer when the system gives no more), in no set order, and stops handing out
// work once one call returns false. A thread whose call runs out of memory (bad_alloc) is
// retired (`retire` frees what it holds) and its item done by another; only when every
// thread has retired is the work given up. Returns whether every item was done; after the
// memory ran out `error`, when empty, says so.
bool runSideBySide(std::size_t count, int threads,
                   const std::function<bool(int thread, std::size_t i)>& work,
                   QString* error = nullptr, const std::function<void(int thread)>& retire = {});

} // namespace tessarom::cli
