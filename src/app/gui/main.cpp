// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLabel>

// Shows one text label as a top-level window and runs the event loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("TESSAROM V1.01"));
    label.show();
    return app.exec();
}
