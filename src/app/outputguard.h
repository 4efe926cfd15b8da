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
class OutputGuard
{
public:
    void addOutput(const QString& role, const QString& path);
    // `opened` is the file a reader opened under `path`, when it did: then it is compared as
    // that file without looking the name up again.
    void addInput(const QString& role, const QString& path, FileIdentity opened = {});

    struct Clash
    {
        QString message; // "OUTPUT: is the input INPUT (ROLE); refusing to write over it"
    };
    // The first clash, in the order the outputs were added; nullopt when there is none. Also
    // a clash: an output whose last part names a folder ("", "." or "..").
    std::optional<Clash> check() const;

private:
    struct Named
    {
        QString role;
        QString path;
        FileIdentity opened;
    };
    std::vector<Named> m_outputs;
    std::vector<Named> m_inputs;
};

// True when the last part of path can only be a folder: "dir/", ".", "..", "dir/.".
bool namesAFolder(const QString& path);

} // namespace tessarom
