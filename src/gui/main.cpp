// SPDX-License-Identifier: MIT
#include "gui/ctessaromapp.h"

#include <QCoreApplication>

// Answers help and version requests on a QCoreApplication; otherwise runs the desktop application
// and returns its exit status.
int main(int argc, char** argv)
{
    if (tessarom::CTESSAROMApp::AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        return tessarom::CTESSAROMApp::AnswerHelpOrVersion();
    }
    tessarom::CTESSAROMApp app(argc, argv);
    return app.InitInstance();
}
