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

    // What needs no display, answered on a QCoreApplication before a QApplication would look
    // for one: --help and --version (status 0, or 1 when stdout cannot take them), and a
    // command line that is refused (status 2, with the reason; an argument that is not
    // UTF-8 too). -1 when the window is to start.
    static int answerBeforeStart(int argc, char** argv);

    // Runs the main window; the result is the process's exit status.
    int InitInstance();
};

} // namespace tessarom
