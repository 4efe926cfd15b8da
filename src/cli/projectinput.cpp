// SPDX-License-Identifier: MIT
#include "cli/projectinput.h"

#include "project/parameterfile.h"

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
                      ParameterImage& image, QString* path)
{
    QString project;
    if (!RequireOption(parser, QStringLiteral("project"), io, project))
        return kUsage;
    QString error;
    if (!ReadParameterImage(project, image, &error)) {
        io.diagnostic(QStringLiteral("tessarom-cli %1: %2").arg(command, error));
        return kFailure;
    }
    if (path)
        *path = project;
    return kSuccess;
}

int ProjectInput::read(const QCommandLineParser& parser, const CliIo& io, const QString& command)
{
    QString project;
    if (const int status = ReadProjectOption(parser, io, command, *m_image, &project);
        status != kSuccess)
        return status;
    m_project = project;
    m_rootDir = parser.isSet(QStringLiteral("root")) ? parser.value(QStringLiteral("root"))
                                                     : QFileInfo(project).absolutePath();
    return kSuccess;
}

QStringList ProjectInput::inputFiles() const
{
    QStringList files{m_project};
    const int icons = std::min<int>(m_image->IconCount(), layout::kMaxIcon);
    for (int n = 1; n <= icons; ++n) {
        const QString picture = m_image->iconPicturePath(n);
        if (!picture.isEmpty())
            files << FullPicturePath(m_rootDir, picture).remove(QChar(0x000D));
    }
    return files;
}

} // namespace tessarom::cli
