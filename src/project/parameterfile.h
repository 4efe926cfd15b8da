// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <QString>

namespace tessarom {

class InputFile;
class LogModel;
class Prompter;

// "varnholt.pa" in the given folder.
QString DefaultParameterPath(const QString& executableDir);

// The GUI's parameter file: remembers the path given to LoadParameterFile and writes the
// image back there. Messages go to the prompter; passing notices to the log (optional).
class ParameterFile
{
public:
    explicit ParameterFile(Prompter& prompter, LogModel* log = nullptr);

    // Opens path (creating it when missing) and reads it into image. A file of another
    // length is re-initialised to 366,592 zero bytes; a non-empty one is first kept as
    // "<path>.bak", a fresh regular file synced to disk before the project is touched (a
    // link or anything but a regular file at that name is refused). When that copy cannot be
    // written, when the project is a FIFO, device or folder, or when a wrong-length project
    // is a symbolic link, the file is left untouched, image is cleared and every later save
    // of this object is refused. Returns true when image holds the file's content (or the
    // fresh zero image) afterwards.
    bool LoadParameterFile(const QString& path, ParameterImage& image);

    // Writes the whole image over the existing file at path(), atomically (QSaveFile);
    // never creates the file. On failure the old file is unchanged and a message is shown.
    bool SaveParameterFile(const ParameterImage& image);

    const QString& path() const { return m_paramPath; }
    // Non-empty when saves are refused for this run (the reason, as shown to the user).
    const QString& saveBlockedReason() const { return m_blockedReason; }

    static constexpr const char* kNotFoundMessage = "parameter file didn't found!";
    static constexpr const char* kNoMemoryMessage = "malloc failed!";
    static constexpr const char* kSaveMessage = "Message parameter file can't be find!";

private:
    bool reinitialise(InputFile& file, qint64 oldSize, ParameterImage& image);
    bool keepBackup(InputFile& file, QString* error) const;
    bool block(const QString& reason); // shows reason and refuses every later save

    Prompter& m_prompter;
    LogModel* m_log;
    QString m_paramPath;
    QString m_blockedReason;
};

// Read-only load for the command-line tool: never creates or changes a file. A missing
// file, anything but a regular file (opened without blocking), a read error or a length
// other than 366,592 bytes gives false and a message naming the file and the reason.
bool ReadParameterImage(const QString& path, ParameterImage& image, QString* error);

// Writes image to path atomically (QSaveFile), creating the file when missing. On failure
// the old file is unchanged and error names the file and the reason.
bool WriteParameterImage(const QString& path, const ParameterImage& image, QString* error);

} // namespace tessarom
