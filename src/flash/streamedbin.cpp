// SPDX-License-Identifier: MIT
#include "flash/streamedbin.h"

#include "flash/flashimage.h"
#include "flash/flashoutput.h"

#include <fcntl.h>
#include <system_error>

namespace tessarom {

StreamedBinOutput::StreamedBinOutput(const QString& path)
    : m_path(path), m_out(path, OutputFile::Options{.filesOnly = true})
{
}

StreamedBinOutput::~StreamedBinOutput()
{
    stop(m_toldEnd);
    m_out.cancel();
}

bool StreamedBinOutput::start(const FlashImage& image)
{
    // Only a file is opened early: a FIFO or device opened now and then left would be seen
    // by whatever is at its other end.
    if (!m_out.open())
        return false;
    m_fd = m_out.fileHandle();
    m_bytes = image.rawBytes();
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        m_out.cancel();
        return false;
    }
    return true;
}

void StreamedBinOutput::reached(std::uint32_t dataEnd)
{
    if (!started() || dataEnd < m_toldEnd + kChunk)
        return;
    m_toldEnd = dataEnd;
    {
        const std::lock_guard lock(m_mutex);
        m_end = dataEnd;
    }
    m_wake.notify_one();
}

void StreamedBinOutput::stop(std::uint32_t end)
{
    if (!started())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_end = end;
        m_last = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void StreamedBinOutput::run()
{
    std::uint32_t written = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_last || m_end > written; });
        const std::uint32_t end = m_end;
        const bool last = m_last;
        if (end > written) {
            lock.unlock();
            const std::size_t at = flash::kTableSize + written;
            const int error = WriteAllAt(m_fd, static_cast<qint64>(at),
                                         reinterpret_cast<const char*>(m_bytes + at),
                                         static_cast<qint64>(end - written));
            // Start writing the chunk back to the disk now, so that the flush before the
            // file takes the output's name has little left to wait for. Only a hint: the
            // flush still makes sure of everything.
            if (error == 0)
                ::sync_file_range(m_fd, static_cast<off64_t>(at),
                                  static_cast<off64_t>(end - written), SYNC_FILE_RANGE_WRITE);
            lock.lock();
            if (error != 0) {
                m_error = error;
                return;
            }
            written = end;
        }
        if (last && written >= m_end)
            return;
    }
}

bool StreamedBinOutput::finish(FlashImage& image, std::uint32_t finalAddr, QString* error)
{
    if (!started() || finalAddr > flash::kDataSize) {
        stop(m_toldEnd);
        m_out.cancel();
        return WriteFlashOutput(image, finalAddr, m_path, FlashOutputKind::Bin, error);
    }
    image.writeHeader(finalAddr);
    const std::uint8_t* bytes = image.bytes(flash::kTableSize + finalAddr); // up to date
    stop(finalAddr);
    const bool ok = m_error != 0 ? m_out.failWith(m_error)
                                 : m_out.writeAt(0, reinterpret_cast<const char*>(bytes),
                                                 static_cast<qint64>(flash::kTableSize)) &&
                                       m_out.commit();
    if (!ok && error)
        *error = m_out.errorString();
    return ok;
}

} // namespace tessarom
