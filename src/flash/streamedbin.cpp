// SPDX-License-Identifier: MIT
#include "flash/streamedbin.h"

#include "flash/flashimage.h"
#include "flash/flashoutput.h"

#include <fcntl.h>

namespace tessarom {

StreamedBinOutput::StreamedBinOutput(const QString& path)
    : m_path(path), m_out(path, OutputFile::Options{.filesOnly = true})
{
}

StreamedBinOutput::~StreamedBinOutput()
{
    m_writer.stop();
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
    if (!m_writer.start([this](std::size_t from, std::size_t to) { return write(from, to); })) {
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
    m_writer.advance(dataEnd);
}

bool StreamedBinOutput::write(std::size_t from, std::size_t to)
{
    const std::size_t at = flash::kTableSize + from;
    const int error =
        writeAllAt(m_fd, static_cast<qint64>(at), reinterpret_cast<const char*>(m_bytes + at),
                   static_cast<qint64>(to - from));
    if (error != 0) {
        m_error = error;
        return false;
    }
    // Start writing the chunk back to the disk now, so that the flush before the file takes
    // the output's name has little left to wait for. Only a hint: the flush still makes sure
    // of everything.
    ::sync_file_range(m_fd, static_cast<off64_t>(at), static_cast<off64_t>(to - from),
                      SYNC_FILE_RANGE_WRITE);
    return true;
}

bool StreamedBinOutput::finish(FlashImage& image, std::uint32_t finalAddr, QString* error)
{
    if (!started() || finalAddr > flash::kDataSize) {
        m_writer.stop();
        m_out.cancel();
        return writeFlashOutput(image, finalAddr, m_path, FlashOutputKind::Bin, error);
    }
    image.writeHeader(finalAddr);
    const std::uint8_t* bytes = image.bytes(flash::kTableSize + finalAddr); // up to date
    m_writer.finish(finalAddr);
    const bool ok = m_error != 0 ? m_out.failWith(m_error)
                                 : m_out.writeAt(0, reinterpret_cast<const char*>(bytes),
                                                 static_cast<qint64>(flash::kTableSize)) &&
                                       m_out.commit();
    if (!ok && error)
        *error = m_out.errorString();
    return ok;
}

} // namespace tessarom
