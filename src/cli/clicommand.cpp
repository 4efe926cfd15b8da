// SPDX-License-Identifier: MIT
#include "cli/clicommand.h"

namespace tessarom::cli {

void CliIo::print(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), out);
    std::fflush(out);
}

void CliIo::diagnostic(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    std::fprintf(err, "%s\n", utf8.constData());
    std::fflush(err);
}

int RunCommand(const CliCommand& command, const QStringList& args, const CliIo& io)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.summary());
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    command.declare(parser);
    if (!parser.parse(args)) {
        io.diagnostic(
            QStringLiteral("tessarom-cli %1: %2").arg(command.name(), parser.errorText()));
        io.diagnostic(QStringLiteral("Try 'tessarom-cli %1 --help'.").arg(command.name()));
        return kUsage;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Qt names the executable by the path it was started with; name the sub-command too.
        const qsizetype usageEnd =
            text.indexOf(QLatin1Char(' '), text.indexOf(QLatin1String("Usage: ")) + 7);
        if (text.startsWith(QLatin1String("Usage: ")) && usageEnd > 0)
            text.replace(0, usageEnd, QStringLiteral("Usage: tessarom-cli %1").arg(command.name()));
        io.print(text);
        return kSuccess;
    }
    return command.run(parser, io);
}

bool RequireOption(const QCommandLineParser& parser, const QString& option, const CliIo& io,
                   QString& value)
{
    value = parser.value(option);
    if (value.isEmpty()) {
        io.diagnostic(QStringLiteral("missing required option --%1").arg(option));
        return false;
    }
    return true;
}

} // namespace tessarom::cli
