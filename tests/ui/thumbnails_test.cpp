// SPDX-License-Identifier: MIT
// Thumbnails before the icon list's entries: lazy, cached, texts unchanged.
#include "mainwindowfixture.h"
#include "ui/recordthumbnails.h"

#include <QListWidget>
#include <QTest>
#include <sys/stat.h>

using namespace tessarom;
using namespace tessarom::test;

// Checks when the record list's thumbnails are decoded and what an entry shows when there is no
// usable picture. Each test writes icons and picture files to a project, opens a window on it and
// calls finish() on the thumbnails before comparing. Results are read from the centre pixel of an
// entry's icon and from the count of decoded files.
class ThumbnailsTest : public ProfiledTest
{
    Q_OBJECT

public:
    ThumbnailsTest() : ProfiledTest("tessarom-thumbs") {}

private:
    // Alpha 0 here stands for an entry without a picture. The centre is worked out from the image
    // received, as a pixmap can differ in size from the one requested.
    static QRgb Centre(const QListWidgetItem* item)
    {
        const QImage image = item->icon().pixmap(RecordThumbnails::kSize).toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

private slots:
    void visibleRowsGetTheirPictures()
    {
        TestProject p;
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 40, 20, {255, 0, 0, 255}), 0, 0);
        p.icon(2, QStringLiteral("gone"), QStringLiteral("/pics/gone.bmp"), 0, 0);
        p.icon(3, QStringLiteral("none"), QString(), 0, 0);
        // Names the same file as icon 1, so five entries hold only one decodable file.
        p.icon(4, QStringLiteral("red2"), QStringLiteral("/pics/red.bmp"), 5, 5);
        const QString fifo = p.root() + QStringLiteral("/pics/fifo.png");
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here,
        // so a loader that simply opened it would hang.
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
        QCOMPARE(Centre(list->item(0)), qRgb(255, 0, 0));
        // Missing, pictureless and FIFO entries keep a blank room; the shared file is decoded once.
        for (int row : {1, 2, 4})
            QCOMPARE(qAlpha(Centre(list->item(row))), 0);
        QCOMPARE(Centre(list->item(3)), qRgb(255, 0, 0));
        QCOMPARE(thumbnails->decodedFiles(), 1);
        QCOMPARE(list->iconSize(), RecordThumbnails::kSize);

        // Message mode lists its entries without.
        w.check(ids::kMsgMode)->click();
        QVERIFY(!thumbnails->enabled());
        // The project has no messages, so the list may be empty; the null test has to come first.
        QVERIFY(list->item(0) == nullptr || list->item(0)->icon().isNull());
    }

    void onlyTheRowsInViewAreDecoded()
    {
        TestProject p;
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
        QTRY_VERIFY(!list->item(0)->icon().pixmap(RecordThumbnails::kSize).toImage().isNull() &&
                    qAlpha(Centre(list->item(0))) == 255);
        thumbnails->finish();
        const int inView = thumbnails->decodedFiles();
        QVERIFY(inView > 0);
        QVERIFY(inView < 100);
        // Row 250 lies far below the view and must still be blank.
        QCOMPARE(qAlpha(Centre(list->item(250))), 0);
        // Scrolling brings the next rows in.
        list->scrollToItem(list->item(250));
        QCoreApplication::processEvents();
        thumbnails->finish();
        // Rows count from 0 and icons from 1, so row 250 is icon 251, whose picture was written
        // with green 251.
        QCOMPARE(Centre(list->item(250)), qRgb(0, 251, 0));
        // Jumping must not decode the rows passed over: two views of fewer than 100 rows stay
        // below 200.
        QVERIFY(thumbnails->decodedFiles() < 200);
    }
};

QTEST_MAIN(ThumbnailsTest)
#include "thumbnails_test.moc"
