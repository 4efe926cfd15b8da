// SPDX-License-Identifier: MIT
// The small dialogs in the proportions of their resources, and the application's icon.
#include "ui/appicon.h"
#include "ui/caboutdlg.h"
#include "ui/controlids.h"
#include "ui/lcd/csetting.h"
#include "ui/lcd/dialogunits.h"
#include "ui/recordlisteditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tessarom;

// Builds the record editor, the settings dialog and the about dialog and compares their real
// geometry with boxes that DialogUnits converts from the font each one uses, so the expected
// pixels follow the font rather than fixed numbers. Controls are found by the object name that
// controlName() makes from a control id. Each test creates its own widgets, so none depends on
// another having run.
class DialogLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void recordEditorInItsFontAndProportions()
    {
        RecordListEditor editor;
        QCOMPARE(editor.font().pointSize(), 16);
        const DialogUnits du{QFontMetrics(editor.font())};
        auto* number = editor.findChild<QLineEdit*>(controlName(ids::kNumberEdit));
        auto* description = editor.findChild<QLineEdit*>(controlName(ids::kDescriptionEdit));
        QCOMPARE(number->geometry(), du.rect(20, 30, 55, 14));
        QCOMPARE(description->geometry(), du.rect(20, 62, 107, 14));
        for (int id : {ids::kOk, ids::kCancel})
            QCOMPARE(editor.findChild<QPushButton*>(controlName(id))->size(),
                     QSize(du.x(50), du.y(14)));
        QCOMPARE(editor.height(), du.y(120));
        // Height is exact but width has just a lower bound: the dialog may grow sideways so that
        // labels with long text still fit, as the loop below checks.
        QVERIFY(editor.width() >= du.x(141));
        // Edits a seventh of the height, not stretched to fill it.
        QVERIFY(description->height() * 6 < editor.height());
        // Labels show whole even where their text runs past the resource's box.
        for (int id : {ids::kNumberLabel, ids::kDescriptionLabel}) {
            auto* label = editor.findChild<QLabel*>(controlName(id));
            QVERIFY(label->width() >= label->sizeHint().width());
            QVERIFY(label->geometry().right() < editor.width());
        }
    }

    void descriptionTakesEightCharactersAsTyped()
    {
        RecordListEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* description = editor.findChild<QLineEdit*>(controlName(ids::kDescriptionEdit));
        QTest::keyClicks(description, QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(description->text(), QStringLiteral("ABCDEFGH"));
        description->clear();
        // insert() goes through the same length limit as typing but delivers the text in one
        // piece, so the first eight characters must survive.
        description->insert(QStringLiteral("0123456789")); // as a paste would
        QCOMPARE(description->text(), QStringLiteral("01234567"));
    }

    void settingsInItsProportions()
    {
        CSETTING settings;
        const DialogUnits du(settings.fontMetrics());
        QCOMPARE(settings.height(), du.y(184));
        QVERIFY(settings.width() >= du.x(317));
        // Room for wider text is capped at a quarter more than the 317 units.
        QVERIFY(settings.width() <= du.x(317) * 5 / 4);
        for (int id : {ids::kOk, ids::kCancel})
            QCOMPARE(settings.findChild<QPushButton*>(controlName(id))->size(),
                     QSize(du.x(50), du.y(14)));
        // QRect::right() is x + width - 1, hence the -1 after the button's left edge at 260 units
        // plus its width of 50.
        QCOMPARE(settings.findChild<QPushButton*>(controlName(ids::kCancel))->geometry().right(),
                 du.x(260) + du.x(50) - 1);
        QComboBox* combo = settings.combo();
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->maxVisibleItems(), CSETTING::kDropDownItems);
        QVERIFY(combo->geometry().right() < settings.width());
        QVERIFY(combo->x() >= du.x(143));
    }

    void aboutShowsTheApplicationIcon()
    {
        QVERIFY(!applicationIcon().isNull());
        QVERIFY(!applicationIcon().pixmap(32, 32).isNull());
        CAboutDlg about;
        auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
        QVERIFY(icon);
        QVERIFY(!icon->pixmap().isNull());
        // Compared as images because QPixmap has no comparison of pixels.
        QCOMPARE(icon->pixmap().toImage(), applicationIcon().pixmap(32, 32).toImage());
    }
};

QTEST_MAIN(DialogLayoutTest)
#include "dialoglayout_test.moc"
