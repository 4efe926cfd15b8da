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
PictureReader readerForPath(const QString& path);

// Runs `reader` on `path` into `target`, in `memory` when given.
DecodeResult readPicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                         Prompter* prompter, std::FILE* pngTrace, ReaderMemory* memory = nullptr);

// readPicture, but where the header and the file's size alone tell the outcome (a BMP) the
// pixels are read but not decoded: the result is the reader's, with nothing written. Where
// only a whole decode tells (PNG, JPEG: damaged data shows anywhere), the picture is decoded.
DecodeResult probePicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                          Prompter* prompter, std::FILE* pngTrace, ReaderMemory* memory = nullptr);

// Buffers of their own for a picture decoded ahead of its load. Zero pages until written.
struct DecodeScratch
{
    ZeroedArray<std::uint32_t> pixels = allocateZeroed<std::uint32_t>(kFramePixels, kHugePageBytes);
    ZeroedArray<std::uint16_t> words =
        allocateZeroed<std::uint16_t>(kPictureWordCount, kHugePageBytes);
    std::size_t touchedPixels = 0; // the most any picture wrote into it
};

// A picture decoded ahead of its load: the reader's result, where it wrote, and what it
// said on the way (messages, PNG trace lines), to be handed on when the picture is loaded.
struct PictureAhead
{
    QString path;      // as given to decodeAhead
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
PictureAhead decodeAhead(const QString& path, DecodeScratch& scratch, ReaderMemory& memory,
                         bool traced);

// decodeAhead with probePicture for the reader.
PictureAhead probeAhead(const QString& path, DecodeScratch& scratch, ReaderMemory& memory,
                        bool traced);

// Leaves `target` (with its wordsInUse) as the reader would have left it, had it run there:
// copies what it wrote, clears what it cleared, gives its messages to the prompter and its
// trace to pngTrace. Returns its result.
DecodeResult replayAhead(const PictureAhead& ahead, const DecodeTarget& target, Prompter* prompter,
                         std::FILE* pngTrace);
// The messages and trace part of replayAhead alone.
void replayMessages(const PictureAhead& ahead, Prompter* prompter, std::FILE* pngTrace);
// The clear part: for a reader that clears the words, target.words beyond the picture's own
// up to target.wordsInUse are set to zero. Returns that end, 0 when the reader clears none.
std::size_t clearWordsBeyond(const PictureAhead& ahead, const DecodeTarget& target);

} // namespace tessarom
