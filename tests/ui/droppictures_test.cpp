// SPDX-License-Identifier: MIT
// Picture files dropped on the icon list and on the picture cell.
#include "app/editstack.h"
#include "mainwindowfixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Drags paths over target and drops them at pos; true when the drag was taken.
bool drop(QWidget* target, const QStringList& paths, QPoint pos)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    flushEvents();
    return drop.isAccepted();
}

} // namespace

class DropPicturesTest : public ProfiledTest
{
    Q_OBJECT

public:
    DropPicturesTest() : ProfiledTest("tessarom-drop") {}

private slots:
    void droppedFilesBecomeIconsInOneStep()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("one"),
               p.picture(QStringLiteral("one.bmp"), 4, 4, {0, 0, 255, 255}), 5, 5);
        p.save();
        const QStringList files{
            p.root() + p.picture(QStringLiteral("red.bmp"), 4, 4, {255, 0, 0, 255}),
            p.root() + p.picture(QStringLiteral("averyverylongname.bmp"), 4, 4, {0, 255, 0, 255}),
            p.root() + p.picture(QStringLiteral("third.bmp"), 6, 2, {9, 9, 9, 255})};
        ShownWindow w(p, QStringLiteral("tessarom-drop"));
        QVERIFY(w.ready());
        QWidget* list = w.dlg->recordList()->viewport();

        // Anything but picture files is refused.
        QVERIFY(!drop(list, {p.path(QStringLiteral("varnholt.pa"))}, QPoint(5, 5)));

        QVERIFY(drop(list, files, QPoint(5, 5)));
        const ParameterImage& image = w.session().document().image();
        QCOMPARE(int(image.IconCount()), 4);
        QCOMPARE(w.entries(),
                 QStringList({QStringLiteral("     1-one"), QStringLiteral("     2-red"),
                              QStringLiteral("     3-averyver"), QStringLiteral("     4-third")}));
        QCOMPARE(image.iconPicturePath(3), QStringLiteral("/pics/averyverylongname.bmp"));
        QCOMPARE(int(image.iconXS(4)), 0);
        QCOMPARE(int(image.iconYS(4)), 0);
        QCOMPARE(int(w.session().cursor().number()), 4); // the last one, shown
        QCOMPARE(w.dlg->recordList()->currentRow(), 3);

        // One step of the history takes all three back.
        QVERIFY(w.session().document().history().canUndo());
        w.session().document().undo();
        flushEvents();
        QCOMPARE(int(w.session().document().image().IconCount()), 1);

        // One file on the picture cell of the selected icon becomes its picture.
        w.pick(0);
        RecordView* table = w.list();
        const QPoint cell(table->columnViewportPosition(0) + 5, table->rowViewportPosition(0) + 5);
        QVERIFY(!drop(table->viewport(), files.mid(0, 2), cell)); // two are refused
        QVERIFY(drop(table->viewport(), {files.at(2)}, cell));
        QCOMPARE(w.session().document().image().iconPicturePath(1),
                 QStringLiteral("/pics/third.bmp"));
    }
};

QTEST_MAIN(DropPicturesTest)
#include "droppictures_test.moc"
