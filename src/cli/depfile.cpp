// SPDX-License-Identifier: MIT
#include "cli/depfile.h"

namespace tessarom::cli {

// Turns file names into a make rule: makeEscaped writes one name, and dependencyRule joins the
// escaped names into targets, prerequisites and empty rules. An empty result from makeEscaped
// means failure, and dependencyRule passes it on by giving up the whole rule, so a caller gets a
// complete rule or nothing.
QByteArray makeEscaped(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.contains('\n') || utf8.contains('\r'))
        return {};
    QByteArray out;
    qsizetype backslashes = 0;
    for (const char c : utf8) {
        if (c == ' ' || c == '\t' || c == '#') {
            out.append(backslashes, '\\'); // "\ " would read as an escaped space
            out.append('\\');
        } else if (c == '$') {
            out.append('$');
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out.append(c);
    }
    // A backslash at the end would join the name with what follows it.
    out.append(backslashes, '\\');
    return out;
}

QByteArray dependencyRule(const QStringList& targets, const QStringList& prerequisites,
                          const QStringList& phony, QString* unwritable)
{
    const auto escaped = [unwritable](const QString& name, QByteArray& into) {
        const QByteArray text = makeEscaped(name);
        // An empty name ends up here too, since its escaped text is empty.
        if (text.isEmpty() && unwritable)
            *unwritable = name;
        into += text;
        return !text.isEmpty();
    };
    QByteArray rule;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (i > 0)
            rule += ' ';
        if (!escaped(targets[i], rule))
            return {};
    }
    rule += ':';
    for (const QString& prerequisite : prerequisites) {
        rule += " \\\n ";
        if (!escaped(prerequisite, rule))
            return {};
    }
    rule += '\n';
    for (const QString& name : phony) {
        rule += '\n';
        if (!escaped(name, rule))
            return {};
        rule += ":\n";
    }
    return rule;
}

} // namespace tessarom::cli
