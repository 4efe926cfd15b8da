// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineParser>
#include <QString>

namespace tessarom {

// Why QCommandLineParser::parse refused a command line, in the form of the tools' own
// messages, with options spelled as they are given: "unknown option --x", "--project needs
// a value", "--json takes no value".
QString commandLineErrorText(const QCommandLineParser& parser);

// The first argument (after the program's name) that is not valid UTF-8, as the user typed
// it with the bytes outside ASCII as \xHH, and of "--option=NAME" only NAME; empty when all
// are. Such an argument reaches the program as another name (its bad bytes become U+FFFD),
// so a file named by it would not be the file meant.
QString firstArgumentNotUtf8(int argc, char** argv);

// "-x" for a one-letter option name, else "--name".
QString spelledOption(const QString& name);

} // namespace tessarom
