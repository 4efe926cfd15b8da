// SPDX-License-Identifier: MIT
#pragma once

#include "app/outputfile.h"
#include "flash/markfollower.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace tessarom {

class FlashImage;

// A ".bin" image written to its file while the pass still builds it. The data behind the
// pass is final, so a thread of its own writes it as it grows; the picture table, with the
// header, goes last. Until finish() commits it the file is an OutputFile's temporary, so
// nothing at the path changes before then, and a build that is refused after its pass
// leaves the file as it was.
class StreamedBinOutput
{
public:
    explicit StreamedBinOutput(const QString& path);
    ~StreamedBinOutput(); // an unfinished file is cancelled
    StreamedBinOutput(const StreamedBinOutput&) = delete;
    StreamedBinOutput& operator=(const StreamedBinOutput&) = delete;

    // Opens the file and starts writing `image` as the pass reports its data. False, with
    // nothing left open, when the output is not a regular file or a new name, or cannot be
    // opened, or no thread can be started: the image is then written whole at the end
    // (writeFlashOutput), which also gives the reason of any failure.
    bool start(const FlashImage& image);
    bool started() const { return m_writer.running(); }
    // The pass has stored data up to `dataEnd`. From the pass's thread.
    void reached(std::uint32_t dataEnd);
    // What writeFlashOutput does for a ".bin", with most of the data already written.
    bool finish(FlashImage& image, std::uint32_t finalAddr, QString* error);

private:
    // The writer wakes when this much more is ready, and at the end.
    static constexpr std::uint32_t kChunk = 512u << 10;

    // The writer's work: data bytes [from, to) into the file.
    bool write(std::size_t from, std::size_t to);

    QString m_path;
    OutputFile m_out;
    const std::uint8_t* m_bytes = nullptr; // the image; data behind the told end is final
    int m_fd = -1;
    std::uint32_t m_toldEnd = 0;
    int m_error = 0;       // errno of the first failed write, set by the writer
    MarkFollower m_writer; // last: it stops before the rest goes
};

} // namespace tessarom
