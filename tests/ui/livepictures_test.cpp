// SPDX-License-Identifier: MIT
// A picture saved again by another program while it is in view: the LCD, the preview and the
// thumbnail show the new picture, the log says so, and the project stays as it was.
#include "app/picturewatcher.h"
#include "eventwait.h"
#include "flash/flashoutput.h"
#include "mainwindowfixture.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/messageplayer.h"
#include "ui/recordthumbnails.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

using namespace tessarom;
using namespace tessarom::test;

namespace {

constexpr picgen::Rgba kRed{255, 0, 0, 255};
constexpr picgen::Rgba kGreen{0, 255, 0, 255};

// Another program saves path as an image editor does: a new file renamed over the old one.
void saveFromElsewhere(const QString& from, const QString& path)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("cp \"$1\" \"$2.part\" && mv \"$2.part\" \"$2\""),
                 QStringLiteral("sh"), from, path});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);
}

// Icons 1 and 2: red 8 x 8 pictures a.bmp and b.bmp at 2, 2 and 20, 2.
void twoRedIcons(TestProject& p)
{
    p.icon(1, QStringLiteral("one"), p.picture(QStringLiteral("a.bmp"), 8, 8, kRed), 2, 2, 8, 8);
    p.icon(2, QStringLiteral("two"), p.picture(QStringLiteral("b.bmp"), 8, 8, kRed), 20, 2, 8, 8);
}

QRgb centre(const QImage& image, const QPoint& at)
{
    return image.pixel(at) & 0xFFFFFFu;
}

} // namespace

class LivePicturesTest : public ProfiledTest
{
    Q_OBJECT

public:
    LivePicturesTest() : ProfiledTest("tessarom-livepictures") {}

private slots:
    void aPictureSavedElsewhereIsShownAgain_data()
    {
        QTest::addColumn<bool>("messages");
        QTest::newRow("icon") << false;
        QTest::newRow("message") << true;
    }
    void aPictureSavedElsewhereIsShownAgain()
    {
        QFETCH(bool, messages);
        TestProject p{ProjectLayout::BesideRoot};
        twoRedIcons(p);
        p.message(1, QStringLiteral("both"), {1, 2});
        p.save();
        const QString green = p.path(QStringLiteral("green.bmp"));
        picgen::writePictureFile(green, picgen::bmp24(picgen::Picture(8, 8, kGreen)));

        TestWindow w(p, profile());
        w.dlg->show();
        if (messages)
            w.check(ids::kMsgMode)->click();
        w.select(messages ? 0 : 1);
        w.dlg->OnShowLcd();
        CImageViewr* lcd = w.dlg->lcdSurface();
        const QPoint onIcon2(23, 5);
        QCOMPARE(centre(lcd->grab().toImage(), onIcon2), qRgb(255, 0, 0) & 0xFFFFFFu);
        QTRY_VERIFY_WITH_TIMEOUT(
            w.dlg->pictureWatcher()->paths().contains(p.root() + QStringLiteral("/pics/b.bmp")),
            kEventWaitMs);
        const ParameterImage before = w.session().document().image();
        const auto thumbnailCentre = [&](int row) {
            w.dlg->thumbnails()->finish();
            const QImage image =
                w.dlg->recordList()->item(row)->icon().pixmap(RecordThumbnails::kSize).toImage();
            return centre(image, image.rect().center());
        };
        if (!messages)
            QCOMPARE(thumbnailCentre(1), qRgb(255, 0, 0) & 0xFFFFFFu);

        QElapsedTimer clock;
        clock.start();
        saveFromElsewhere(green, p.root() + QStringLiteral("/pics/b.bmp"));
        QTRY_COMPARE_WITH_TIMEOUT(centre(lcd->grab().toImage(), onIcon2),
                                  qRgb(0, 255, 0) & 0xFFFFFFu, kEventWaitMs);
        qInfo("shown on the LCD %lld ms after the save", static_cast<long long>(clock.elapsed()));
        QVERIFY(w.control<QPlainTextEdit>(ids::kLogPane)
                    ->toPlainText()
                    .contains(p.root() + QStringLiteral("/pics/b.bmp was changed on disk: shown "
                                                        "again")));
        if (!messages) {
            const QImage preview = w.preview()->grab().toImage();
            QCOMPARE(centre(preview, preview.rect().center()), qRgb(0, 255, 0) & 0xFFFFFFu);
            QCOMPARE(thumbnailCentre(1), qRgb(0, 255, 0) & 0xFFFFFFu);
            // The other icon's thumbnail is its own still.
            QCOMPARE(thumbnailCentre(0), qRgb(255, 0, 0) & 0xFFFFFFu);
        }
        // The project is what it was: nothing to save, nothing to undo.
        QVERIFY(w.session().document().image().bytes() == before.bytes());
        QVERIFY(!w.session().document().modified());
        QVERIFY(!w.session().document().history().canUndo());
    }

    // After a GET BIN, whose pass leaves the pictures stored in the flash table: the icon
    // selected then still shows the picture as it is on disk now.
    void aPictureSavedAfterAGetBinIsShownAgain()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoRedIcons(p);
        p.message(1, QStringLiteral("both"), {1, 2});
        p.save();
        const QString green = p.path(QStringLiteral("green.bmp"));
        picgen::writePictureFile(green, picgen::bmp24(picgen::Picture(8, 8, kGreen)));
        const QString b = p.root() + QStringLiteral("/pics/b.bmp");

        TestWindow w(p, profile());
        w.dlg->show();
        w.clearFlashTable();
        w.check(ids::kMsgMode)->click();
        w.prompter.saveAnswers.push_back({p.path(QStringLiteral("image.bin")), kFileTypeBin});
        w.button(ids::kGetBin)->click();
        QCOMPARE(w.session().cursor().mode(), 0);
        w.select(1);
        CImageViewr* lcd = w.dlg->lcdSurface();
        const QPoint onIcon2(23, 5);
        QCOMPARE(centre(lcd->grab().toImage(), onIcon2), qRgb(255, 0, 0) & 0xFFFFFFu);
        QTRY_VERIFY_WITH_TIMEOUT(w.dlg->pictureWatcher()->paths().contains(b), kEventWaitMs);

        saveFromElsewhere(green, b);
        QTRY_COMPARE_WITH_TIMEOUT(centre(lcd->grab().toImage(), onIcon2),
                                  qRgb(0, 255, 0) & 0xFFFFFFu, kEventWaitMs);
        const QImage preview = w.preview()->grab().toImage();
        QCOMPARE(centre(preview, preview.rect().center()), qRgb(0, 255, 0) & 0xFFFFFFu);
        // Selected again, it is the new picture that is drawn and stored.
        w.select(0);
        w.select(1);
        QCOMPARE(centre(lcd->grab().toImage(), onIcon2), qRgb(0, 255, 0) & 0xFFFFFFu);
    }

    // While the messages play, the pictures watched are those of the message on the LCD; at
    // the stop, the selection's again.
    void aPictureSavedDuringPlaybackIsShownAgain()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoRedIcons(p);
        p.message(1, QStringLiteral("selected"), {1}, 0);
        p.message(2, QStringLiteral("played"), {2}, 60000);
        p.save();
        const QString green = p.path(QStringLiteral("green.bmp"));
        picgen::writePictureFile(green, picgen::bmp24(picgen::Picture(8, 8, kGreen)));
        const QString a = p.root() + QStringLiteral("/pics/a.bmp");
        const QString b = p.root() + QStringLiteral("/pics/b.bmp");

        TestWindow w(p, profile());
        w.dlg->show();
        w.check(ids::kMsgMode)->click();
        w.select(0);
        QTRY_COMPARE(w.dlg->pictureWatcher()->paths(), QStringList{a});
        MessagePlayer* player = w.dlg->messagePlayer();
        w.dlg->onPlayMessages();
        QVERIFY(player->playing());
        QTRY_COMPARE_WITH_TIMEOUT(player->current(), 2, 10000);
        CImageViewr* lcd = w.dlg->lcdSurface();
        const QPoint onIcon2(23, 5);
        QCOMPARE(centre(lcd->grab().toImage(), onIcon2), qRgb(255, 0, 0) & 0xFFFFFFu);
        QTRY_COMPARE(w.dlg->pictureWatcher()->paths(), QStringList{b});

        saveFromElsewhere(green, b);
        QTRY_COMPARE_WITH_TIMEOUT(centre(lcd->grab().toImage(), onIcon2),
                                  qRgb(0, 255, 0) & 0xFFFFFFu, 10000);
        QVERIFY(player->playing());
        QCOMPARE(player->current(), 2);

        w.dlg->onPlayMessages(); // the command again stops
        QVERIFY(!player->playing());
        QTRY_COMPARE(w.dlg->pictureWatcher()->paths(), QStringList{a});
        QCOMPARE(centre(lcd->grab().toImage(), QPoint(5, 5)), qRgb(255, 0, 0) & 0xFFFFFFu);
        QVERIFY(!w.session().document().modified());
    }

    void aPictureNotInViewIsNotWatched()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("one"), p.picture(QStringLiteral("a.bmp"), 8, 8, kRed), 0, 0, 8,
               8);
        p.save();
        TestWindow w(p, profile());
        w.dlg->show();
        w.select(0);
        const QString a = p.root() + QStringLiteral("/pics/a.bmp");
        QTRY_VERIFY_WITH_TIMEOUT(w.dlg->pictureWatcher()->paths().contains(a), kEventWaitMs);
        // Message mode with no message shows nothing: nothing is watched.
        w.check(ids::kMsgMode)->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.dlg->pictureWatcher()->paths().isEmpty(), kEventWaitMs);
    }
};

QTEST_MAIN(LivePicturesTest)
#include "livepictures_test.moc"
