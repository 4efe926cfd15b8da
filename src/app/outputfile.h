// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

namespace tessarom {

// One output, written so that a failure loses nothing and replaces nothing it should not:
// - a regular file, or a name that does not exist yet, goes through QSaveFile (a temporary
//   beside it, renamed over it by commit()); every write, the flush and the sync to disk are
//   checked before the rename, so a full disk leaves an existing file as it was;
// - an existing FIFO or character device (a pipe, /dev/null, a terminal) is written
//   directly, without a temporary or a rename, so it is never replaced by a regular file;
// - "-" is standard output (when allowed), and so are /dev/stdout, /dev/fd/1 and
//   /proc/self/fd/1 (likewise for standard error);
// - a folder, a block device or a socket is refused.
// Every failure names the file and gives the system's reason ("No space left on device").
class OutputFile
{
public:
    struct Options
    {
        // "-" means standard output; else it is a file of that name.
        bool dashIsStdout = true;
        // For copies kept beside a file from elsewhere: a symbolic link at the path is
        // refused, never written through, and only a regular file is created or replaced
        // (a fresh temporary, synced to disk, then renamed over the old one).
        bool noFollow = false;
        // Only a regular file or a new name: a FIFO, a device or a standard stream is
        // refused without being opened, for a writer that opens its output long before it
        // has written it (whatever is at a FIFO's other end would see it opened).
        bool filesOnly = false;
        // A regular file's data is synced to disk before the rename. Without, for one of
        // many files a caller syncs at once afterwards (syncFileSystem), the rename is still
        // atomic for every reader, and only a crash before that sync can cut the file.
        bool syncEach = true;
    };

    enum class Kind
    {
        File,   // a regular file, written atomically
        Stream, // FIFO or character device, written directly
        Stdout, // standard output or standard error
    };

    explicit OutputFile(const QString& path);
    OutputFile(const QString& path, Options options);
    ~OutputFile(); // an uncommitted file is cancelled
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Makes the output final: for a file, checks the flush and the sync, then renames the
    // temporary over the target. Streams cannot take back what was written.
    bool commit();
    void cancel();

    // A regular file only: writes at `offset` of the temporary, wherever earlier writes
    // ended. The file's descriptor, for writing at offsets from another thread, which then
    // reports a failure through failWith; -1 for streams.
    bool writeAt(qint64 offset, const char* data, qint64 size);
    int fileHandle() const;
    // Fails as a write with this errno would have.
    bool failWith(int error) { return failErrno(error); }

    Kind kind() const { return m_kind; }
    // "FILE: reason" after a failure (FILE is "standard output" for "-").
    const QString& errorString() const { return m_error; }

private:
    bool fail(const QString& reason);
    bool failErrno(int error);
    bool openNoFollow();
    bool commitNoFollow();
    QString displayName() const;

    QString m_path;
    Options m_options;
    Kind m_kind = Kind::File;
    std::unique_ptr<QSaveFile> m_save;
    int m_fd = -1;        // Stream and Stdout, and the temporary of a noFollow file
    bool m_ownFd = false; // false for the standard streams
    QByteArray m_tempName;
    bool m_open = false;
    bool m_failed = false;
    QString m_error;
};

// Opens, writes and commits bytes in one go; on failure error gets "FILE: reason".
bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* error);
bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* error,
                     OutputFile::Options options);

// Writes everything of the file system that holds `path` to disk (syncfs): the one sync
// of files committed without syncEach. Returns false with "PATH: reason".
bool syncFileSystem(const QString& path, QString* error);

// pwrite in full, or the errno of the failure.
int writeAllAt(int fd, qint64 offset, const char* data, qint64 size);

// The system's text for an errno value, e.g. "No space left on device".
QString systemReason(int error);
// What a file of this st_mode is, for messages: "a folder", "a FIFO", "a character device".
QString fileKindName(unsigned mode);

} // namespace tessarom
