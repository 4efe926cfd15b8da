// SPDX-License-Identifier: MIT
#include "gui/ctessaromapp.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    {
        QCoreApplication app(argc, argv);
        if (const int status = tessarom::CTESSAROMApp::AnswerBeforeStart(); status >= 0)
            return status;
    }
    tessarom::CTESSAROMApp app(argc, argv);
    return app.InitInstance();
}
