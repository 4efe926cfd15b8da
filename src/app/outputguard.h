// SPDX-License-Identifier: MIT
#pragma once

#include "app/samefile.h"

#include <QString>
#include <optional>
#include <vector>

namespace tessarom {

// Decides, before anything is written, whether a command's outputs clash with what it reads
// or with one another. Two names clash when they are one file: the same device and inode when
// both exist (links, hard links and other spellings included), else the same path once the
// existing folders in it are resolved ("pics/../pics/a.bmp", a name that does not exist yet).
// A character device (/dev/null, a terminal) takes any number of outputs and clashes with
// nothing: it is written as the stream it is and never replaced.
//
// Each file has a role for the message: an option ("--report"), or what it is ("the project",
// "icon 3's picture"). "-" is standard output as an output, standard input as an input.
//
// An output that is a folder, or whose folder is missing or is a file, could never be written:
// it is refused here too, so that no output is written before another one fails on it.
class OutputGuard
{
public:
    // Whether the folder of an output must exist when check() runs, or the caller makes it
    // between check() and writing.
    enum class Folder
    {
        MustExist,
        MadeLater
    };
    void addOutput(const QString& role, const QString& path, Folder folder = Folder::MustExist);
    // `opened` is the file a reader opened under `path`, when it did: then it is compared as
    // that file without looking the name up again.
    void addInput(const QString& role, const QString& path, FileIdentity opened = {});

    struct Clash
    {
        QString message; // "OUTPUT: is the input INPUT (ROLE); refusing to write over it"
        // Named: what the command names clashes (bad usage). Unwritable: the file system
        // has a folder where the output goes, or no folder for it (a failure).
        enum class Kind
        {
            Named,
            Unwritable
        } kind = Kind::Named;
    };
    // The first clash, in the order the outputs were added; nullopt when there is none. Also
    // a clash: an output whose last part names a folder ("", "." or ".."), one that is a
    // folder, and one whose folder is missing or is not a folder.
    std::optional<Clash> check() const;

private:
    struct Named
    {
        QString role;
        QString path;
        FileIdentity opened;
        Folder folder = Folder::MustExist;
    };
    std::vector<Named> m_outputs;
    std::vector<Named> m_inputs;
};

// True when the last part of path can only be a folder: "dir/", ".", "..", "dir/.".
bool namesAFolder(const QString& path);

} // namespace tessarom
