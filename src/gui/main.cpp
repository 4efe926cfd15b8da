// SPDX-License-Identifier: MIT
#include "gui/ctessaromapp.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char** argv)
{
    // A file size limit fails a save (EFBIG, shown with the edits kept) instead of killing
    // the window.
    std::signal(SIGXFSZ, SIG_IGN);
    {
        QCoreApplication app(argc, argv);
        if (const int status = tessarom::CTESSAROMApp::answerBeforeStart(argc, argv); status >= 0)
            return status;
    }
    tessarom::CTESSAROMApp app(argc, argv);
    return app.InitInstance();
}
