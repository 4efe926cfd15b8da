// SPDX-License-Identifier: MIT
// How long each message of "Play messages" stays on the virtual LCD, measured where the user
// sees it: from the first paint of the surface after a message was composed to the first
// paint after the next one. Run it on a real display (Xvfb) with the demo:
//   DISPLAY=:99 QT_QPA_PLATFORM=xcb build/bench/bench_playback build/examples/demo OUT [LOOPS]
// It prints one line per message shown and writes OUT/playback-<m>.png, the LCD window as
// the X server shows it, for the messages of the first loop (taken 100 ms after the paint,
// so the timing of that loop is left out of the figures).
#include "nohid.h"
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/messageplayer.h"
#include "ui/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

using namespace tessarom;

namespace {

// The first paint of the surface after each message was composed.
class PaintClock : public QObject
{
public:
    QElapsedTimer clock;
    int pending = 0; // the message composed and not yet painted
    struct Shown
    {
        int message;
        qint64 paintedAt;
    };
    std::vector<Shown> shown;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && pending != 0) {
            shown.push_back({pending, clock.elapsed()});
            pending = 0;
        }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_playback DEMO_FOLDER OUT_FOLDER [LOOPS]\n");
        return 2;
    }
    const QString demo = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int loops = argc > 3 ? std::atoi(argv[3]) : 4;
    QDir().mkpath(out);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    ScriptedUiPrompter prompter;
    MainWindowOptions options;
    options.projectPath = demo + QStringLiteral("/varnholt.pa");
    options.rootDir = demo + QStringLiteral("/Tessarom");
    options.applicationName = QStringLiteral("tessarom-playback");
    options.executableDir = demo;
    options.prompter = &prompter;
    options.hidBackend = std::make_unique<NoHid>();
    options.deviceEvents = false;
    options.nameLookup = false;
    CTESSAROMDlg window(std::move(options));
    window.show();
    window.OnShowLcd();
    CIMageDialog* lcd = window.lcdDialog();
    MessagePlayer* player = window.messagePlayer();
    const int count = window.session().document().image().MessageCount();

    PaintClock paints;
    paints.clock.start();
    lcd->viewer()->installEventFilter(&paints);
    QObject::connect(player, &MessagePlayer::show, [&](int m, int) { paints.pending = m; });
    // Pictures of the first loop, once the frame is on the screen.
    QObject::connect(player, &MessagePlayer::show, [&](int m, int) {
        if (static_cast<int>(paints.shown.size()) >= count)
            return;
        QTimer::singleShot(100, [&, m] {
            const QPixmap shot = lcd->screen()->grabWindow(lcd->winId());
            shot.save(out + QStringLiteral("/playback-%1.png").arg(m));
        });
    });
    // Started once the windows are up and painted.
    QTimer::singleShot(1000, [&] {
        window.findChild<QAction*>(QStringLiteral("playMessagesCommand"))->trigger();
    });
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(player, &MessagePlayer::show, [&](int, int) {
        if (static_cast<int>(paints.shown.size()) >= count * loops)
            QTimer::singleShot(0, &app, &QApplication::quit);
    });
    app.exec();

    const EditorSession& session = window.session();
    std::printf("message  timer  shown(ms)  off(ms)\n");
    for (std::size_t i = 0; i + 1 < paints.shown.size(); ++i) {
        const int m = paints.shown[i].message;
        const qint64 timer =
            MessagePlayer::durationMs(session.document().image().messageTimerDuration(m), 1);
        const qint64 lasted = paints.shown[i + 1].paintedAt - paints.shown[i].paintedAt;
        std::printf("%7d  %5lld  %9lld  %+7lld%s\n", m, static_cast<long long>(timer),
                    static_cast<long long>(lasted), static_cast<long long>(lasted - timer),
                    i < static_cast<std::size_t>(count) ? "  (first loop, screenshots)" : "");
    }
    return 0;
}
