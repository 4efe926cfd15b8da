// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace tessarom {

class Prompter;

enum class PictureReader
{
    None,
    Jpeg,
    Png,
    Bmp,
};

// The reader LoadPicture runs for a path (carriage returns already removed): by its ending,
// compared exactly, so ".JPG" is not a JPEG here.
PictureReader ReaderForPath(const QString& path);

// Runs `reader` on `path` into `target`, in `memory` when given.
DecodeResult ReadPicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                         Prompter* prompter, std::FILE* pngTrace, ReaderMemory* memory = nullptr);

// ReadPicture, but where the header and the file's size alone tell the outcome (a BMP) the
// pixels are not read: the result is the reader's, with nothing written. Where only a whole
// decode tells (PNG, JPEG: damaged data shows anywhere), the picture is decoded.
DecodeResult ProbePicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                          Prompter* prompter, std::FILE* pngTrace, ReaderMemory* memory = nullptr);

// Buffers of their own for a picture decoded ahead of its load. Zero pages until written.
struct DecodeScratch
{
    ZeroedArray<std::uint32_t> pixels = AllocateZeroed<std::uint32_t>(kFramePixels, kHugePageBytes);
    ZeroedArray<std::uint16_t> words =
        AllocateZeroed<std::uint16_t>(kPictureWordCount, kHugePageBytes);
    std::size_t touchedPixels = 0; // the most any picture wrote into it
};

// A picture decoded ahead of its load: the reader's result, where it wrote, and what it
// said on the way (messages, PNG trace lines), to be handed on when the picture is loaded.
struct PictureAhead
{
    QString path;      // as given to DecodeAhead
    bool read = false; // a reader ran; else LoadPicture stops before reading
    DecodeResult result;
    const std::uint32_t* pixels = nullptr; // what the reader wrote, from the first element
    const std::uint16_t* words = nullptr;
    std::shared_ptr<const void> storage; // owns pixels and words, once they were kept apart
    QStringList messages;
    QByteArray trace;
};

// What LoadPicture(path) would read, read into `scratch` with the reader working in `memory`.
// Touches nothing else, so any thread may run it; `traced` keeps the PNG trace lines.
PictureAhead DecodeAhead(const QString& path, DecodeScratch& scratch, ReaderMemory& memory,
                         bool traced);

// DecodeAhead with ProbePicture for the reader.
PictureAhead ProbeAhead(const QString& path, DecodeScratch& scratch, ReaderMemory& memory,
                        bool traced);

// Leaves `target` (with its wordsInUse) as the reader would have left it, had it run there:
// copies what it wrote, clears what it cleared, gives its messages to the prompter and its
// trace to pngTrace. Returns its result.
DecodeResult ReplayAhead(const PictureAhead& ahead, const DecodeTarget& target, Prompter* prompter,
                         std::FILE* pngTrace);
// The messages and trace part of ReplayAhead alone.
void ReplayMessages(const PictureAhead& ahead, Prompter* prompter, std::FILE* pngTrace);
// The clear part: for a reader that clears the words, target.words beyond the picture's own
// up to target.wordsInUse are set to zero. Returns that end, 0 when the reader clears none.
std::size_t ClearWordsBeyond(const PictureAhead& ahead, const DecodeTarget& target);

} // namespace tessarom
