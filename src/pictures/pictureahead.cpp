// SPDX-License-Identifier: MIT
#include "pictures/pictureahead.h"

#include "app/prompter.h"
#include "pictures/readers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tessarom {

PictureReader ReaderForPath(const QString& path)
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

DecodeResult ReadPicture(PictureReader reader, const QString& path, const DecodeTarget& target,
                         Prompter* prompter, std::FILE* pngTrace)
{
    switch (reader) {
    case PictureReader::Jpeg:
        return ReadJpeg(path, target);
    case PictureReader::Png:
        return ReadPng(path, target, pngTrace);
    case PictureReader::Bmp:
        return ReadBmp(path, target, prompter);
    case PictureReader::None:
        break;
    }
    return {};
}

PictureAhead DecodeAhead(const QString& path, DecodeScratch& scratch, bool traced)
{
    PictureAhead ahead;
    ahead.path = path;
    if (path == QLatin1String("0"))
        return ahead;
    QString file = path;
    file.remove(QChar(0x000D));
    const PictureReader reader = ReaderForPath(file);
    if (reader == PictureReader::None)
        return ahead;
    ahead.read = true;
    // Nothing of the scratch but what the reader writes is ever looked at, so its own PNG
    // clear can be skipped: ReplayAhead clears the real buffer.
    const DecodeTarget target{scratch.pixels.get(), scratch.words.get(), 0};
    RecordingPrompter prompter;
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* trace = traced ? open_memstream(&text, &length) : nullptr;
    ahead.result = ReadPicture(reader, file, target, &prompter, trace);
    if (trace) {
        std::fclose(trace);
        ahead.trace = QByteArray(text, static_cast<qsizetype>(length));
    }
    std::free(text);
    ahead.messages = prompter.messages;
    ahead.pixels = scratch.pixels.get();
    ahead.words = scratch.words.get();
    return ahead;
}

namespace {

// Above this much, handing the scratch on is cheaper than copying out of it.
constexpr std::size_t kLargestCopy = 256 * 1024;

struct PictureCopy
{
    explicit PictureCopy(std::size_t pixelCount, std::size_t wordCount)
        : pixels(std::make_unique_for_overwrite<std::uint32_t[]>(pixelCount)),
          words(std::make_unique_for_overwrite<std::uint16_t[]>(wordCount))
    {
    }
    std::unique_ptr<std::uint32_t[]> pixels;
    std::unique_ptr<std::uint16_t[]> words;
};

} // namespace

std::size_t KeepApart(PictureAhead& ahead, std::unique_ptr<DecodeScratch>& scratch,
                      const std::function<void(DecodeScratch*)>& recycle)
{
    const std::size_t pixels = std::min(ahead.result.pixelsWritten, kFramePixels);
    const std::size_t words = std::min(ahead.result.wordsWritten, kPictureWordCount);
    const std::size_t bytes = pixels * sizeof(std::uint32_t) + words * sizeof(std::uint16_t);
    if (!ahead.read || bytes == 0) {
        ahead.pixels = nullptr;
        ahead.words = nullptr;
        return 0;
    }
    if (bytes > kLargestCopy) {
        if (recycle)
            ahead.storage = std::shared_ptr<const DecodeScratch>(scratch.release(), recycle);
        else
            ahead.storage = std::shared_ptr<const DecodeScratch>(std::move(scratch));
        return bytes;
    }
    auto copy = std::make_shared<PictureCopy>(pixels, words);
    std::memcpy(copy->pixels.get(), ahead.pixels, pixels * sizeof(std::uint32_t));
    std::memcpy(copy->words.get(), ahead.words, words * sizeof(std::uint16_t));
    ahead.pixels = copy->pixels.get();
    ahead.words = copy->words.get();
    ahead.storage = std::move(copy);
    return bytes;
}

DecodeResult ReplayAhead(const PictureAhead& ahead, const DecodeTarget& target, Prompter* prompter,
                         std::FILE* pngTrace)
{
    if (prompter)
        for (const QString& text : ahead.messages)
            prompter->message(text);
    if (pngTrace && !ahead.trace.isEmpty()) {
        std::fwrite(ahead.trace.constData(), 1, static_cast<std::size_t>(ahead.trace.size()),
                    pngTrace);
        std::fflush(pngTrace);
    }
    const DecodeResult& r = ahead.result;
    const std::size_t pixels = std::min(r.pixelsWritten, kFramePixels);
    const std::size_t words = std::min(r.wordsWritten, kPictureWordCount);
    if (pixels > 0)
        std::memcpy(target.pixels, ahead.pixels, pixels * sizeof(std::uint32_t));
    if (words > 0)
        std::memcpy(target.words, ahead.words, words * sizeof(std::uint16_t));
    const std::size_t inUse = std::min(target.wordsInUse, kPictureWordCount);
    if (r.wordsCleared && inUse > words)
        std::memset(target.words + words, 0, (inUse - words) * sizeof(std::uint16_t));
    return r;
}

} // namespace tessarom
