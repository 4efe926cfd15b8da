// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tessarom::test {

// A small tmpfs mounted over a temporary folder, to run writes into a full disk. Mounting
// needs root (or CAP_SYS_ADMIN); where that is not given, mounted() is false and
// skipReason() says why, so the test can skip.
class SmallDisk
{
public:
    explicit SmallDisk(int kib = 64)
    {
        if (!m_dir.isValid()) {
            m_skip = "no temporary folder";
            return;
        }
        const QByteArray where = QFile::encodeName(m_dir.path());
        const std::string options = "size=" + std::to_string(kib) + "k";
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
            0) {
            m_skip = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& skipReason() const { return m_skip; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }

    // Fills what is left of the disk with one file, so the next write finds no room.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), static_cast<std::size_t>(block.size())) > 0) {
        }
        // Whatever is left is smaller than a block: fill it byte by byte.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_skip;
};

} // namespace tessarom::test
