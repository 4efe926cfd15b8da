// SPDX-License-Identifier: MIT
// Thumbnails before the icon list's entries: lazy, cached, texts unchanged.
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "ui/recordthumbnails.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>

using namespace tessarom;
using namespace tessarom::test;

// Each test builds a project on disk, opens the main window on it and reads thumbnails back as
// pixels from the icons of the list's items. The window has to be exposed first, because pictures
// are fetched for rows in view. The event loop then brings them in one by one, or finish()
// completes the outstanding ones at once. decodedFiles() gives the tests a count to check sharing
// and laziness against. The last two tests change what a row should show and ask only for a
// repaint, so the list itself is not refilled.
class ThumbnailsTest : public ProfiledTest
{
    Q_OBJECT

public:
    ThumbnailsTest() : ProfiledTest("tessarom-thumbs") {}

private:
    static QRgb centre(const QListWidgetItem* item)
    {
        // The middle pixel tells the cases apart: a drawn picture covers it with its opaque plain
        // colour, while a blank room leaves it transparent, with alpha 0.
        const QImage image = item->icon().pixmap(RecordThumbnails::kSize).toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

private slots:
    void visibleRowsGetTheirPictures()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 40, 20, {255, 0, 0, 255}), 0, 0);
        p.icon(2, QStringLiteral("gone"), QStringLiteral("/pics/gone.bmp"), 0, 0);
        p.icon(3, QStringLiteral("none"), QString(), 0, 0);
        // Icon 4 names the same file as icon 1, so two rows show red although only one file is
        // decoded.
        p.icon(4, QStringLiteral("red2"), QStringLiteral("/pics/red.bmp"), 5, 5);
        const QString fifo = p.root() + QStringLiteral("/pics/fifo.png");
        // Opening a FIFO for reading blocks until a writer appears, and none does here. Code that
        // simply opened the path would hang in finish() instead of leaving the row blank.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        p.icon(5, QStringLiteral("fifo"), QStringLiteral("/pics/fifo.png"), 0, 0);
        p.save();
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        RecordThumbnails* thumbnails = w.dlg->thumbnails();
        QVERIFY(thumbnails->enabled());
        thumbnails->finish();
        QListWidget* list = w.dlg->recordList();
        QCOMPARE(list->item(0)->text(), QStringLiteral("     1-red"));
        QCOMPARE(centre(list->item(0)), qRgb(255, 0, 0));
        // Missing, pictureless and FIFO entries keep a blank room; the shared file is decoded once.
        for (int row : {1, 2, 4})
            QCOMPARE(qAlpha(centre(list->item(row))), 0);
        // Rows count from 0 and icons from 1, so row 3 is icon 4, the second user of red.bmp.
        QCOMPARE(centre(list->item(3)), qRgb(255, 0, 0));
        QCOMPARE(thumbnails->decodedFiles(), 1);
        QCOMPARE(list->iconSize(), RecordThumbnails::kSize);

        // Message mode lists its entries without.
        w.check(ids::kMsgMode)->click();
        QVERIFY(!thumbnails->enabled());
        // The project has no messages, so the list may hold no item at all; either outcome is
        // accepted.
        QVERIFY(list->item(0) == nullptr || list->item(0)->icon().isNull());
    }

    void onlyTheRowsInViewAreDecoded()
    {
        TestProject p{ProjectLayout::BesideRoot};
        // Each icon has its own file and its own shade of green, so the number of decoded files
        // equals the number of rows served. The shade wraps at 256: icon 251 keeps green 251,
        // while icon 300 gets 300 - 256 = 44.
        for (int n = 1; n <= 300; ++n)
            p.icon(n, QStringLiteral("i%1").arg(n),
                   p.picture(QStringLiteral("p%1.bmp").arg(n), 8, 8, {0, std::uint8_t(n), 0, 255}),
                   0, 0);
        p.save();
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        RecordThumbnails* thumbnails = w.dlg->thumbnails();
        QListWidget* list = w.dlg->recordList();
        // The rows in view come one per turn of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->item(0)->icon().pixmap(RecordThumbnails::kSize).toImage().isNull() &&
                qAlpha(centre(list->item(0))) == 255,
            kEventWaitMs);
        thumbnails->finish();
        // The bounds are loose because the number of visible rows depends on font and window size.
        // They only have to exclude decoding all 300.
        const int inView = thumbnails->decodedFiles();
        QVERIFY(inView > 0);
        QVERIFY(inView < 100);
        QCOMPARE(qAlpha(centre(list->item(250))), 0);
        // Scrolling brings the next rows in.
        list->scrollToItem(list->item(250));
        // The scroll has to reach the view and be painted before finish() can know which new rows
        // are wanted.
        QCoreApplication::processEvents();
        thumbnails->finish();
        // Row 250 is icon 251, hence green 251.
        QCOMPARE(centre(list->item(250)), qRgb(0, 251, 0));
        // Two views' worth of rows stay below 200. Had the rows scrolled past been decoded too,
        // the count would be at least 251.
        QVERIFY(thumbnails->decodedFiles() < 200);
    }

    // A picture file changed on disk shows at the next repaint of the list, without a refill.
    void changedFileShowsAtTheNextRepaint_data()
    {
        // Qt Test calls the function with the _data suffix first and runs the test once for each
        // row. "replace" keeps size and time equal, so these two alone can't reveal the change;
        // "create" needs a remembered miss to be looked at again.
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place") << QStringLiteral("rewrite");
        QTest::newRow("replaced, same size and time") << QStringLiteral("replace");
        QTest::newRow("created after a miss") << QStringLiteral("create");
    }
    void changedFileShowsAtTheNextRepaint()
    {
        QFETCH(QString, how);
        TestProject p{ProjectLayout::BesideRoot};
        const QString rel = QStringLiteral("/pics/live.bmp");
        if (how != QLatin1String("create"))
            p.picture(QStringLiteral("live.bmp"), 40, 20, {255, 0, 0, 255});
        p.icon(1, QStringLiteral("live"), rel, 0, 0);
        p.save();
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        RecordThumbnails* thumbnails = w.dlg->thumbnails();
        thumbnails->finish();
        QListWidget* list = w.dlg->recordList();
        QVERIFY(how == QLatin1String("create") ? qAlpha(centre(list->item(0))) == 0
                                               : centre(list->item(0)) == qRgb(255, 0, 0));
        QVERIFY(!thumbnails->recheck()); // nothing changed yet

        const QString file = p.root() + rel;
        const QDateTime before = QFileInfo(file).lastModified();
        if (how == QLatin1String("replace")) {
            const QString other = p.root() + QStringLiteral("/pics/other.bmp");
            p.picture(QStringLiteral("other.bmp"), 40, 20, {0, 0, 255, 255});
            QFile copy(other);
            // ReadWrite opens the file without truncating it, which WriteOnly alone would do, and
            // setFileTime() needs an open file.
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.setFileTime(before, QFileDevice::FileModificationTime));
            copy.close();
            // The POSIX call replaces the existing target in one step and keeps the time just set;
            // QFile::rename() refuses to overwrite.
            QVERIFY(::rename(QFile::encodeName(other).constData(),
                             QFile::encodeName(file).constData()) == 0);
            QCOMPARE(QFileInfo(file).lastModified(), before);
        } else {
            p.picture(QStringLiteral("live.bmp"), 40, 20, {0, 0, 255, 255});
        }
        // update() only schedules a paint. The event loop that QTRY runs delivers it, and the
        // polling allows for the picture arriving some turns later.
        list->viewport()->update();
        QTRY_COMPARE_WITH_TIMEOUT(centre(list->item(0)), qRgb(0, 0, 255), kEventWaitMs);
    }

    // An icon that names another picture shows that one at the next repaint.
    void otherPictureShowsAtTheNextRepaint()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("a"), p.picture(QStringLiteral("a.bmp"), 8, 8, {255, 0, 0, 255}),
               0, 0);
        p.picture(QStringLiteral("b.bmp"), 8, 8, {0, 255, 0, 255});
        p.save();
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        w.dlg->thumbnails()->finish();
        QListWidget* list = w.dlg->recordList();
        QCOMPARE(centre(list->item(0)), qRgb(255, 0, 0));
        // The chosen picture goes to the selected entry, so row 0 has to be selected first.
        w.select(0);
        QVERIFY(w.session().OnPictureChosen(true, p.root() + QStringLiteral("/pics/b.bmp")) == 1);
        list->viewport()->update();
        QTRY_COMPARE_WITH_TIMEOUT(centre(list->item(0)), qRgb(0, 255, 0), kEventWaitMs);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(ThumbnailsTest)
#include "thumbnails_test.moc"
