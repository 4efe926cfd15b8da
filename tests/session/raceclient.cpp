// SPDX-License-Identifier: MIT
// Helper of scripts/lock-race.sh: one window's project document, without the window.
//   tessarom_raceclient PROJECT ID ROUND HOLDMS
// Opens PROJECT as a window does; while another process holds it, waits (up to 5 s) for
// the lock. Then checks that what it holds is the file as it is on disk, writes icon 1's x as
// ID * 10000 + ROUND, saves, holds the project HOLDMS more milliseconds and ends. Prints
//   open readonly=0|1 t=MS
//   lock t=MS                       (or "stuck" and status 3)
//   wrote before=X after=Y outcome=N stale=0|1 t=MS
//   release t=MS
// with MS the wall clock in milliseconds.
#include "app/prompter.h"
#include "project/parameterfile.h"
#include "session/projectdocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace tessarom;

namespace {

qint64 nowMsecs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: tessarom_raceclient PROJECT ID ROUND HOLDMS\n");
        return 2;
    }
    const QString path = args.at(1);
    const int id = args.at(2).toInt();
    const int round = args.at(3).toInt();
    const int holdMs = args.at(4).toInt();
    RecordingPrompter prompter;
    prompter.answer = false; // never overwrites another program's save
    ProjectDocument document;
    document.setPrompter(&prompter);
    document.open(path);
    std::printf("open readonly=%d t=%lld\n", document.readOnly() ? 1 : 0, nowMsecs());
    if (document.readOnly()) {
        QEventLoop loop;
        QObject::connect(&document, &ProjectDocument::readOnlyChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (document.readOnly())
            loop.exec();
    }
    if (document.readOnly()) {
        std::printf("stuck t=%lld\n", nowMsecs());
        return 3;
    }
    std::printf("lock t=%lld\n", nowMsecs());
    // What another writer saved before it let go must be what this one builds on.
    ParameterImage disk;
    QString error;
    const bool read = readParameterImage(path, disk, &error);
    const bool stale = !read || disk.bytes() != document.image().bytes();
    const int before = document.image().iconXS(1);
    const auto token = static_cast<std::uint32_t>(id * 10000 + round);
    document.setIconPlacement(1, token, 0, 0, 0);
    const ProjectDocument::SaveOutcome outcome = document.save();
    std::printf("wrote before=%d after=%u outcome=%d stale=%d t=%lld\n", before, token,
                static_cast<int>(outcome), stale ? 1 : 0, nowMsecs());
    std::fflush(stdout);
    QEventLoop hold;
    QTimer::singleShot(holdMs, &hold, &QEventLoop::quit);
    hold.exec();
    std::printf("release t=%lld\n", nowMsecs());
    return 0;
}
