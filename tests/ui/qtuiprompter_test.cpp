// SPDX-License-Identifier: MIT
// The real question box of choose(): Enter presses the default, Escape the last button.
#include "ui/qtuiprompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tessarom;

namespace {

// Presses key in the modal box as soon as it is up (the box's own loop runs the timer); a
// box the key left open is ended without an answer, so that a fault fails and never hangs.
void pressInModalBox(Qt::Key key, QObject* owner)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(25);
    QObject::connect(
        timer, &QTimer::timeout, timer,
        [timer, key, box = QPointer<QMessageBox>(), pressed = false, waited = 0]() mutable {
            if (!pressed) {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box) {
                    QTest::keyClick(box, key);
                    pressed = true;
                }
                return;
            }
            // Escape clicks its button animated, a moment later.
            if (box && box->isVisible() && ++waited < 40)
                return;
            if (box && box->isVisible())
                box->done(-1);
            timer->deleteLater();
        });
    timer->start();
}

} // namespace

class QtUiPrompterTest : public QObject
{
    Q_OBJECT

private slots:
    void chooseAnswersEnterAndEscape_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter, first the default") << 0 << int(Qt::Key_Return) << 0;
        QTest::newRow("Enter, second the default") << 1 << int(Qt::Key_Return) << 1;
        QTest::newRow("Escape: the last") << 0 << int(Qt::Key_Escape) << 2;
    }
    void chooseAnswersEnterAndEscape()
    {
        QFETCH(int, defaultButton);
        QFETCH(int, key);
        QFETCH(int, answer);
        QtUiPrompter prompter;
        pressInModalBox(static_cast<Qt::Key>(key), this);
        QCOMPARE(prompter.choose(QStringLiteral("Restore them?"), QStringLiteral("TESSAROM"),
                                 {QStringLiteral("Restore"), QStringLiteral("Discard"),
                                  QStringLiteral("Later")},
                                 defaultButton),
                 answer);
    }
};

QTEST_MAIN(QtUiPrompterTest)
#include "qtuiprompter_test.moc"
