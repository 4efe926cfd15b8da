// SPDX-License-Identifier: MIT
#include "app/commandlineerror.h"

#include <QRegularExpression>
#include <QStringList>

namespace tessarom {

namespace {

QString escapedBytes(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass for ASCII; as
        // unsigned it is 233 and comes out as \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace

QString firstArgumentNotUtf8(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Decoding turns bad bytes into U+FFFD, which encodes back to other bytes, so only valid
        // UTF-8 survives the round trip unchanged.
        if (QString::fromUtf8(arg).toUtf8() == arg)
            continue;
        // Only an argument with a leading dash is split at its first '=', so a file name that
        // contains '=' is reported whole.
        const qsizetype equals = arg.startsWith('-') ? arg.indexOf('=') : -1;
        return escapedBytes(equals < 0 ? arg : arg.mid(equals + 1));
    }
    return {};
}

QString spelledOption(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString commandLineErrorText(const QCommandLineParser& parser)
{
    // Unknown names come without dashes, so spelledOption() adds them; the texts matched below
    // already carry them.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList spelled;
        for (const QString& name : unknown)
            spelled << spelledOption(name);
        return (unknown.size() == 1 ? QStringLiteral("unknown option %1")
                                    : QStringLiteral("unknown options %1"))
            .arg(spelled.join(QStringLiteral(", ")));
    }
    // Qt's texts: "Missing value after '--project'.", "Unexpected value after '--json'."
    const QString text = parser.errorText();
    // A text that matches neither pattern is not lost: it falls through to the end, where only its
    // final full stop and its leading capital are changed.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(
        QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    if (const auto m = missing.match(text); m.hasMatch())
        return QStringLiteral("%1 needs a value").arg(m.captured(1));
    if (const auto m = unexpected.match(text); m.hasMatch())
        return QStringLiteral("%1 takes no value").arg(m.captured(1));
    QString plain = text;
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    if (!plain.isEmpty())
        plain[0] = plain.at(0).toLower();
    return plain;
}

} // namespace tessarom
