// SPDX-License-Identifier: MIT
#include "app/outputguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tessarom {

namespace {

// "-" is standard output as an output and standard input as an input.
QString resolvedPath(const QString& path, bool input)
{
    if (path != QLatin1String("-"))
        return path;
    return input ? QStringLiteral("/dev/stdin") : QStringLiteral("/dev/stdout");
}

// The absolute path with its folder resolved; the last part may not exist yet.
QString canonicalOf(const QString& path)
{
    const QFileInfo info(path);
    if (QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

QString lastPart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Where a write to path lands: path itself, or, when it is a link to nothing yet, the file the
// links lead to (writing through them makes it).
QString writtenPath(const QString& path)
{
    QString at = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(at);
        if (!info.isSymLink() || info.exists())
            return at;
        at = info.symLinkTarget();
    }
    return at;
}

// One name, looked up at most once: its file, when it exists, and its resolved path, when
// asked for.
class Looked
{
public:
    Looked(const QString& path, bool input, FileIdentity opened = {})
        : m_path(input ? resolvedPath(path, input) : writtenPath(resolvedPath(path, input))),
          m_name(lastPart(QDir::cleanPath(m_path))), m_file(opened), m_statted(opened.known())
    {
    }

    const QString& name() const { return m_name; }
    const FileIdentity& file() const
    {
        if (!m_statted) {
            m_statted = true;
            struct stat st
            {
            };
            if (::stat(QFile::encodeName(m_path).constData(), &st) == 0) {
                m_file = {st.st_dev, st.st_ino};
                m_characterDevice = S_ISCHR(st.st_mode);
                m_folder = S_ISDIR(st.st_mode);
            }
        }
        return m_file;
    }
    bool characterDevice() const
    {
        file();
        return m_characterDevice;
    }
    bool folder() const
    {
        file();
        return m_folder;
    }
    const QString& canonical() const
    {
        if (m_canonical.isEmpty())
            m_canonical = canonicalOf(m_path);
        return m_canonical;
    }

    // One file under both names. A name is looked up only when the other one exists, and
    // resolved only when both end in the same name.
    bool sameFile(const Looked& other) const
    {
        if (file().known() && other.file().known() && file() == other.file())
            return true;
        return m_name == other.m_name && canonical() == other.canonical();
    }

private:
    QString m_path;
    QString m_name;
    mutable FileIdentity m_file;
    mutable bool m_statted = false;
    mutable bool m_characterDevice = false;
    mutable bool m_folder = false;
    mutable QString m_canonical;
};

// Why a file could never be written at path, which is not a folder itself; empty when it could.
QString folderTrouble(const QString& path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.isDir())
        return {};
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).path());
    return folder.exists() ? QStringLiteral("%1 is not a folder").arg(shown)
                           : QStringLiteral("no such folder %1").arg(shown);
}

} // namespace

bool namesAFolder(const QString& path)
{
    const QString last = lastPart(path);
    return last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..");
}

void OutputGuard::addOutput(const QString& role, const QString& path, Folder folder)
{
    m_outputs.push_back({role, path, {}, folder});
}

void OutputGuard::addInput(const QString& role, const QString& path, FileIdentity opened)
{
    m_inputs.push_back({role, path, opened});
}

std::optional<OutputGuard::Clash> OutputGuard::check() const
{
    std::vector<Looked> outputs;
    outputs.reserve(m_outputs.size());
    for (const Named& o : m_outputs) {
        if (o.path != QLatin1String("-") && namesAFolder(o.path))
            return Clash{QStringLiteral("%1 %2 names a folder, not a file")
                             .arg(o.role, QDir::toNativeSeparators(o.path))};
        const Looked& output = outputs.emplace_back(o.path, false);
        if (output.characterDevice())
            continue;

        for (std::size_t earlier = 0; earlier + 1 < outputs.size(); ++earlier) {
            if (output.sameFile(outputs[earlier]))
                return Clash{
                    QStringLiteral("%1 %2 names the same file as %3")
                        .arg(o.role, QDir::toNativeSeparators(o.path), m_outputs[earlier].role)};
        }
    }
    // Inputs are many (a picture per icon): each is looked up at most once, and not at all
    // when no output could be it.
    for (const Named& i : m_inputs) {
        const Looked input(i.path, true, i.opened);
        for (std::size_t n = 0; n < outputs.size(); ++n) {
            const Looked& output = outputs[n];
            if (output.characterDevice())
                continue;
            if ((output.file().known() || output.name() == input.name()) && output.sameFile(input))
                return Clash{
                    QStringLiteral("%1: is the input %2 (%3); refusing to write over it")
                        .arg(QDir::toNativeSeparators(m_outputs[n].path == QLatin1String("-")
                                                          ? QStringLiteral("standard output")
                                                          : m_outputs[n].path),
                             i.path == QLatin1String("-") ? QStringLiteral("standard input")
                                                          : QDir::toNativeSeparators(i.path),
                             i.role)};
        }
    }
    // Last, as what the file system holds now, not what the command asked: an output that
    // is a folder, or whose folder is missing or a file.
    for (std::size_t n = 0; n < outputs.size(); ++n) {
        const Named& o = m_outputs[n];
        const QString shown = QDir::toNativeSeparators(o.path);
        if (outputs[n].folder())
            return Clash{QStringLiteral("%1: is a folder, not a file").arg(shown),
                         Clash::Kind::Unwritable};
        if (o.path == QLatin1String("-") || outputs[n].characterDevice() ||
            o.folder == Folder::MadeLater)
            continue;
        if (const QString trouble = folderTrouble(o.path); !trouble.isEmpty())
            return Clash{QStringLiteral("%1: %2").arg(shown, trouble), Clash::Kind::Unwritable};
    }
    return std::nullopt;
}

} // namespace tessarom
