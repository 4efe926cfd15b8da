// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace tessarom {

// The application object: names the profile store, reads the command line and runs the
// main window until it closes.
class CTESSAROMApp : public QApplication
{
    Q_OBJECT
public:
    CTESSAROMApp(int& argc, char** argv);

    // --help and --version need no display: main() answers them on a QCoreApplication,
    // before a QApplication would look for one.
    static bool AsksForHelpOrVersion(int argc, char** argv);
    // Prints the help or the version; the exit status (1 when stdout cannot take it).
    static int AnswerHelpOrVersion();

    // Runs the main window; the result is the process's exit status.
    int InitInstance();
};

} // namespace tessarom
