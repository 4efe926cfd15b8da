// SPDX-License-Identifier: MIT
#include "pictures/pictureahead.h"

#include "app/prompter.h"
#include "pictures/readers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tessarom {

// Chooses a picture reader by file ending, runs it into scratch memory before the picture is
// needed, and later reproduces its effect on the real buffers. decodeAhead and probeAhead share
// readAhead and differ only in the function they pass for the reading step. The record they return
// holds the result, messages and trace, but its pixels and words still point into the scratch.
// replayAhead therefore has to run before that scratch is reused or freed, unless the data was
// kept elsewhere first.
PictureReader readerForPath(const QString& path)
{
    if (path.endsWith(QLatin1String(".jpg"), Qt::CaseSensitive) ||
        path.endsWith(QLatin1String(".jpeg"), Qt::CaseSensitive))
        return PictureReader::Jpeg;
    if (path.endsWith(QLatin1String(".png"), Qt::CaseSensitive))
        return PictureReader::Png;
    if (path.endsWith(QLatin1String(".bmp"), Qt::CaseSensitive))
        return PictureReader::Bmp;
    return PictureReader::None;
}

DecodeResult readPicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                         Prompter* prompter, std::FILE* pngTrace, ReaderMemory* memory)
{
    switch (reader) {
    case PictureReader::Jpeg:
        return ReadJpeg(path, target, memory);
    case PictureReader::Png:
        return ReadPng(path, target, pngTrace, memory);
    case PictureReader::Bmp:
        return ReadBmp(path, target, prompter, memory);
    case PictureReader::None:
        break;
    }
    return {};
}

DecodeResult probePicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                          Prompter* prompter, std::FILE* pngTrace, ReaderMemory* memory)
{
    // For a BMP the target is left out of the call, so no buffer can be written; other readers run
    // in full.
    if (reader == PictureReader::Bmp)
        return readBmpHeader(path, prompter, memory);
    return readPicture(reader, path, target, prompter, pngTrace, memory);
}

namespace {

using Reader = DecodeResult (*)(PictureReader, const QString&, const DecodeTarget&, Prompter*,
                                std::FILE*, ReaderMemory*);

PictureAhead readAhead(Reader read, const QString& path, DecodeScratch& scratch,
                       ReaderMemory& memory, bool traced)
{
    PictureAhead ahead;
    // Kept with its carriage returns, because decodePicture compares it with the path as given;
    // only the copy handed to the reader is stripped.
    ahead.path = path;
    // Leaves read false, so decodePicture ignores the record and gives its own reason.
    if (path == QLatin1String("0"))
        return ahead;
    QString file = path;
    file.remove(QChar(0x000D));
    const PictureReader reader = readerForPath(file);
    if (reader == PictureReader::None)
        return ahead;
    ahead.read = true;
    // Nothing of the scratch but what the reader writes is ever looked at, so its own PNG
    // clear can be skipped (replayAhead clears the real buffer), and the reader may decode
    // straight into it.
    const DecodeTarget target{scratch.pixels.get(), scratch.words.get(), 0, true};
    RecordingPrompter prompter;
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* trace = traced ? open_memstream(&text, &length) : nullptr;
    ahead.result = read(reader, file, target, &prompter, trace, &memory);
    if (trace) {
        // The stream sets text and length reliably only on a flush or close, so it is closed
        // before they are read.
        std::fclose(trace);
        ahead.trace = QByteArray(text, static_cast<qsizetype>(length));
    }
    // QByteArray holds its own copy by now; without a trace, text is still null and free does
    // nothing.
    std::free(text);
    ahead.messages = prompter.messages;
    ahead.pixels = scratch.pixels.get();
    ahead.words = scratch.words.get();
    return ahead;
}

} // namespace

PictureAhead decodeAhead(const QString& path, DecodeScratch& scratch, ReaderMemory& memory,
                         bool traced)
{
    return readAhead(readPicture, path, scratch, memory, traced);
}

PictureAhead probeAhead(const QString& path, DecodeScratch& scratch, ReaderMemory& memory,
                        bool traced)
{
    return readAhead(probePicture, path, scratch, memory, traced);
}

void replayMessages(const PictureAhead& ahead, Prompter* prompter, std::FILE* pngTrace)
{
    if (prompter)
        for (const QString& text : ahead.messages)
            prompter->message(text);
    if (pngTrace && !ahead.trace.isEmpty()) {
        std::fwrite(ahead.trace.constData(), 1, static_cast<std::size_t>(ahead.trace.size()),
                    pngTrace);
        std::fflush(pngTrace);
    }
}

DecodeResult replayAhead(const PictureAhead& ahead, const DecodeTarget& target, Prompter* prompter,
                         std::FILE* pngTrace)
{
    replayMessages(ahead, prompter, pngTrace);
    const DecodeResult& r = ahead.result;
    // Both counts are capped at the buffer sizes, so the copies stay inside source and target
    // whatever the reader reported.
    const std::size_t pixels = std::min(r.pixelsWritten, kFramePixels);
    const std::size_t words = std::min(r.wordsWritten, kPictureWordCount);
    if (pixels > 0)
        std::memcpy(target.pixels, ahead.pixels, pixels * sizeof(std::uint32_t));
    if (words > 0)
        std::memcpy(target.words, ahead.words, words * sizeof(std::uint16_t));
    clearWordsBeyond(ahead, target);
    return r;
}

// With 5000 words in use and 3000 written, words 3000 to 4999 become zero and 5000 is returned.
// With 1000 in use nothing is cleared and 1000 is returned, so the value can be lower than the
// count written.
std::size_t clearWordsBeyond(const PictureAhead& ahead, const DecodeTarget& target)
{
    const DecodeResult& r = ahead.result;
    if (!r.wordsCleared)
        return 0;
    const std::size_t words = std::min(r.wordsWritten, kPictureWordCount);
    const std::size_t inUse = std::min(target.wordsInUse, kPictureWordCount);
    if (inUse > words)
        std::memset(target.words + words, 0, (inUse - words) * sizeof(std::uint16_t));
    return inUse;
}

} // namespace tessarom
