// SPDX-License-Identifier: MIT
#include "cli/outputset.h"

#include "app/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace tessarom::cli {

namespace {

// A file by device and inode when it exists, else by its absolute path with the existing
// folders in it resolved: the rule of SameFileTest.
struct FileKey
{
    bool exists = false;
    FileIdentity file;
    QString path;

    // The exists flag is compared first, so a file keyed by device and inode never equals one
    // keyed by path.
    auto tie() const { return std::tie(exists, file.device, file.inode, path); }
    bool operator<(const FileKey& other) const { return tie() < other.tie(); }
};

// Builds the key with stat, which follows symbolic links, so a link and its target get one key, as
// do two hard links to one file.
FileKey KeyOf(const QString& path)
{
    FileKey key;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        key.exists = true;
        key.file = {st.st_dev, st.st_ino};
        return key;
    }
    const QFileInfo info(path);
    // The file is missing, so only its folder can be resolved: with "link" pointing to "real",
    // link/new.bin and real/new.bin get the same key. An unresolvable folder gives an empty
    // string, and the plain absolute path is used. cleanPath also mends the double slash when the
    // folder is the root.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    key.path = QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) +
                               QLatin1Char('/') + info.fileName());
    return key;
}

} // namespace

int RefuseOutputsOverInputs(const QString& command, const QStringList& outputs,
                            const QStringList& inputs, const CliIo& io)
{
    std::map<FileKey, QString> inputKeys;
    // emplace keeps the first of several inputs that are one file, so the message names that one.
    for (const QString& input : inputs)
        if (!input.isEmpty())
            inputKeys.emplace(KeyOf(input), input);
    std::map<FileKey, QString> outputKeys;
    for (const QString& output : outputs) {
        const FileKey key = KeyOf(output);
        const auto input = inputKeys.find(key);
        if (input != inputKeys.end()) {
            io.diagnostic(QStringLiteral("tessarom-cli %1: %2: is the input %3; refusing to "
                                         "write over it")
                              .arg(command, QDir::toNativeSeparators(output),
                                   QDir::toNativeSeparators(input->second)));
            return kUsage;
        }
        // Nothing is inserted when the key is already there; `earlier` then points to the output
        // given first, which the message quotes.
        const auto [earlier, added] = outputKeys.emplace(key, output);
        if (!added) {
            io.diagnostic(QStringLiteral("tessarom-cli %1: %2: is also the output %3")
                              .arg(command, QDir::toNativeSeparators(output),
                                   QDir::toNativeSeparators(earlier->second)));
            return kUsage;
        }
    }
    return kSuccess;
}

} // namespace tessarom::cli
