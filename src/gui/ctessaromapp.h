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

    // Runs the main window; the result is the process's exit status.
    int InitInstance();
};

} // namespace tessarom
