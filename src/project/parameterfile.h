// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <QString>
#include <functional>
#include <memory>

namespace tessarom {

class InputFile;
class LogModel;
class ProjectLock;
class Prompter;

// "varnholt.pa" in the given folder.
QString defaultParameterPath(const QString& executableDir);

// The GUI's parameter file: remembers the path given to LoadParameterFile and writes the
// image back there. Messages go to the prompter; passing notices to the log (optional).
// It holds the project's lock: nothing of the file is read, created, replaced or saved
// before the lock is this process's, and a window that found it held elsewhere writes
// nothing until the lock is free.
class ParameterFile
{
public:
    struct LoadOptions
    {
        // The user named this file (an argument, --project, a file manager): a file of
        // another length is replaced only when the user agrees. The default project that
        // the location rule picks is replaced without asking.
        bool namedByUser = false;
        // A file of another length must stay the same (size and content) this long before
        // it is replaced: a writer halfway through its work is waited for, not destroyed.
        int stableMs = 1000;
        // Waits that many milliseconds; empty: sleeps. Tests act here.
        std::function<void(int)> wait;
    };

    explicit ParameterFile(Prompter& prompter, LogModel* log = nullptr);
    ~ParameterFile();
    ParameterFile(const ParameterFile&) = delete;
    ParameterFile& operator=(const ParameterFile&) = delete;

    void setLoadOptions(LoadOptions options) { m_options = std::move(options); }

    // Takes the lock of path, then opens path (creating it when missing) and reads it into
    // image. A file of another length is re-initialised to 366,592 zero bytes, under the
    // lock only and once it has been stable; a non-empty one is first kept as the first
    // free of "<path>.bak", "<path>.bak.1", ... (a fresh regular file with the original's
    // permissions, synced to disk before the project is touched). When the user declines
    // that replacement (replaceRefused()), when that copy cannot be written, when the file
    // keeps changing, when reading the file fails (a failing disk: the system's reason is
    // shown), when the project is a FIFO, device or folder, or when a wrong-length
    // project is a symbolic link or locked elsewhere, the file is left untouched, image is
    // cleared and every later save of this object is refused. Returns true when image holds
    // the file's content (or the fresh zero image) afterwards.
    bool LoadParameterFile(const QString& path, ParameterImage& image);

    // Writes the whole image over the existing file at path(), atomically through a
    // temporary beside it; never in place, never creates the file, never without the lock.
    // A path that has become a symbolic link since it was read is written through only when
    // the user agrees (lastSaveDeclined() otherwise). On failure the old file is unchanged
    // and a message is shown.
    bool SaveParameterFile(const ParameterImage& image);

    // Save As: takes the lock of path, writes the image there (created or replaced through a
    // temporary) and, from then on, is the file of path, its old lock let go. A file of
    // another length there (a picture chosen by a slip of the hand) is first kept as the first
    // free "<path>.bak", ... Refused with a message, this object unchanged, while another
    // process holds path, no lock can be made or that copy cannot be kept.
    bool saveParameterFileAs(const QString& path, const ParameterImage& image);

    const QString& path() const { return m_paramPath; }
    // Non-empty when saves are refused for this run (the reason, as shown to the user).
    const QString& saveBlockedReason() const { return m_blockedReason; }
    // The user answered Cancel to replacing a file that is not a project.
    bool replaceRefused() const { return m_replaceRefused; }
    // The last save was not made because the user said no.
    bool lastSaveDeclined() const { return m_saveDeclined; }
    // The project's lock, from the first LoadParameterFile on.
    ProjectLock* lock() const { return m_lock.get(); }

    static constexpr const char* kNotFoundMessage = "parameter file didn't found!";
    static constexpr const char* kNoMemoryMessage = "malloc failed!";
    static constexpr const char* kSaveMessage = "Message parameter file can't be find!";

private:
    bool reinitialise(qint64 oldSize);
    bool replaceAgreed(qint64 oldSize);
    bool block(const QString& reason); // shows reason and refuses every later save
    bool mayWrite();
    bool linkAgreed(QString* target);
    // A regular file at path of another length than a project's is copied to the first free
    // "<path>.bak", ... and the log says so; false, with a message, when it cannot be.
    bool keepNonProjectAside(const QString& path);

    Prompter& m_prompter;
    LogModel* m_log;
    LoadOptions m_options;
    std::unique_ptr<ProjectLock> m_lock;
    QString m_paramPath;
    QString m_blockedReason;
    bool m_replaceRefused = false;
    bool m_saveDeclined = false;
    bool m_readThroughLink = false;
};

// Asks whether the file at path, of size bytes and so no project, may be replaced with an
// empty project (its old content kept as a backup); the default answer is Cancel.
bool agreeToReplaceNonProject(Prompter& prompter, const QString& path, qint64 size);

// Read-only load for the command-line tool: never creates or changes a file, and takes no
// lock (every writer replaces the file in one rename, so a read sees one whole save). A
// missing file, anything but a regular file (opened without blocking), a read error or a
// length other than 366,592 bytes gives false and a message naming the file and the reason.
bool readParameterImage(const QString& path, ParameterImage& image, QString* error);

// Writes image to path atomically, creating the file when missing; the caller holds the
// project's lock. A FIFO, a device or standard output ("-") is written as the stream it is.
// On failure the old file is unchanged and error names the file and the reason.
bool writeParameterImage(const QString& path, const ParameterImage& image, QString* error);

} // namespace tessarom
