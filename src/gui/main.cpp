// SPDX-License-Identifier: MIT
#include "gui/ctessaromapp.h"

int main(int argc, char** argv)
{
    tessarom::CTESSAROMApp app(argc, argv);
    return app.InitInstance();
}
