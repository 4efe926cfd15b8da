// SPDX-License-Identifier: MIT
#include "cli/projectinput.h"

#include <QFileInfo>
#include <algorithm>

namespace tessarom::cli {

void ProjectInput::declare(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file (read only)."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("root"),
         QStringLiteral("Root directory of the picture paths (default: the folder of FILE)."),
         QStringLiteral("DIR")});
}

int ReadProjectOption(const QCommandLineParser& parser, const CliIo& io, const QString& command,
                      ProjectDocument& document)
{
    QString project;
    if (!RequireOption(parser, QStringLiteral("project"), io, project))
        return kUsage;
    QString error;
    if (!document.openReadOnly(project, &error)) {
        io.diagnostic(QStringLiteral("tessarom-cli %1: %2").arg(command, error));
        return kFailure;
    }
    return kSuccess;
}

int ProjectInput::read(const QCommandLineParser& parser, const CliIo& io, const QString& command)
{
    if (const int status = ReadProjectOption(parser, io, command, *m_document); status != kSuccess)
        return status;
    m_rootDir = parser.isSet(QStringLiteral("root")) ? parser.value(QStringLiteral("root"))
                                                     : QFileInfo(m_document->path()).absolutePath();
    return kSuccess;
}

QStringList ProjectInput::inputFiles() const
{
    QStringList files{m_document->path()};
    const int icons = std::min<int>(image().IconCount(), layout::kMaxIcon);
    for (int n = 1; n <= icons; ++n) {
        const QString picture = image().iconPicturePath(n);
        if (!picture.isEmpty())
            files << FullPicturePath(m_rootDir, picture).remove(QChar(0x000D));
    }
    return files;
}

} // namespace tessarom::cli
