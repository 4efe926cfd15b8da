// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineParser>
#include <QString>

namespace tessarom {

// Why QCommandLineParser::parse refused a command line, in the form of the tools' own
// messages, with options spelled as they are given: "unknown option --x", "--project needs
// a value", "--json takes no value".
QString CommandLineErrorText(const QCommandLineParser& parser);

// "-x" for a one-letter option name, else "--name".
QString SpelledOption(const QString& name);

} // namespace tessarom
