// SPDX-License-Identifier: MIT
#include "cli/projectinput.h"

#include "project/parameterfile.h"

#include <QFileInfo>

namespace tessarom::cli {

void ProjectInput::declare(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file (read only)."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("root"),
                      QStringLiteral("Root directory of the picture paths (default: the folder of FILE)."),
                      QStringLiteral("DIR")});
}

int ProjectInput::read(const QCommandLineParser& parser, const CliIo& io)
{
    QString project;
    if (!RequireOption(parser, QStringLiteral("project"), io, project))
        return kUsage;
    QString error;
    if (!ReadParameterImage(project, *m_image, &error)) {
        io.diagnostic(error);
        return kFailure;
    }
    m_rootDir = parser.isSet(QStringLiteral("root")) ? parser.value(QStringLiteral("root"))
                                                     : QFileInfo(project).absolutePath();
    return kSuccess;
}

} // namespace tessarom::cli
