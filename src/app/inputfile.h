// SPDX-License-Identifier: MIT
#pragma once

#include "app/samefile.h"

#include <QByteArray>
#include <QString>

namespace tessarom {

// One input file, read so that no file can stall or exhaust its reader: it is opened
// without blocking (a FIFO without a writer cannot hang the open), accepted only when it is
// a regular file (a FIFO, a device such as /dev/zero or a folder is refused with a reason),
// and refused before anything is read when it is larger than the caller's cap. "-" is
// standard input when the caller allows it; it is then read up to the cap and no further.
class InputFile
{
public:
    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // maxSize: the largest file accepted; what: what the cap is for, for the reason
    // ("a BMP picture of 1920x1080 pixels").
    bool open(qint64 maxSize, const QString& what, bool dashIsStdin = false);
    // Size of the regular file (-1 for standard input).
    qint64 size() const { return m_size; }
    // The file opened (none for standard input).
    const FileIdentity& identity() const { return m_identity; }
    // Reads up to count bytes from the current position; fewer only at the end of the file.
    // Returns the count read, or -1 (see reason()).
    qint64 read(char* data, qint64 count);
    // Reads the rest of the input, never more than the cap.
    bool readAll(QByteArray& bytes);

    // Why the last step failed, without the file name ("is a FIFO, not a regular file").
    const QString& reason() const { return m_reason; }
    // The errno of the last step's failure; 0 when the system did not refuse it.
    int systemError() const { return m_error; }
    // "FILE: reason".
    QString errorString() const;

private:
    bool fail(const QString& reason);
    bool failErrno(int error);

    QString m_path;
    int m_fd = -1;
    bool m_ownFd = false;
    bool m_stdin = false;
    qint64 m_size = -1;
    FileIdentity m_identity;
    qint64 m_maxSize = 0;
    qint64 m_read = 0;
    QString m_what;
    QString m_reason;
    int m_error = 0;
};

// An errno that says the system, not the file, lacked something: memory (ENOMEM, ENOBUFS),
// file descriptors (EMFILE, ENFILE) or a working device (EIO). A file that cannot be read
// for such a reason is the reader's failure, not the file's.
bool isResourceError(int error);

// Opens, reads and closes a whole input file; on failure error gets "FILE: reason".
bool readInputFile(const QString& path, qint64 maxSize, const QString& what, QByteArray& bytes,
                   QString* error, bool dashIsStdin = false);

} // namespace tessarom
