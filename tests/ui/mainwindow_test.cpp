// SPDX-License-Identifier: MIT
// The main window: start-up, selection in both modes, the mode switch, closing.
#include "app/postedmessage.h"
#include "app/profilestore.h"
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "eventwait.h"
#include "flash/flashimage.h"
#include "lcd/lcdsurface.h"
#include "mainwindowfixture.h"
#include "pictures/picturebuffers.h"
#include "ui/caboutdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/namelookup.h"
#include "ui/previewwidget.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Runs the main window against a small project saved to disk and checks what a user would see:
// list entries, table cells, LCD pixels, log text and prompts. A test that needs a window first
// fills a TestProject and saves it, and then opens the window on that file, so changes to the
// project image have to come before save(). Selections, clicks and keys then drive the dialog, and
// results are read back from its widgets, the session, the flash table, the simulated programmer
// or the file. Work that arrives through the event loop is polled with the QTRY macros instead of
// being checked at once.
constexpr picgen::Rgba kRed{200, 10, 10, 255};
constexpr picgen::Rgba kGreen{10, 200, 10, 255};
constexpr picgen::Rgba kBlue{10, 10, 200, 255};

// Packs a colour as 0xFFRRGGBB, the layout that QImage::pixel() returns. The alpha of c is ignored
// and opaque is put in its place, so kRed (200, 10, 10) becomes 0xFFC80A0A.
std::uint32_t Rgb(picgen::Rgba c)
{
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Renders the widget into an image, so it also works on a surface that is not on screen. x and y
// are pixels of that image and match widget coordinates at a device pixel ratio of 1.
std::uint32_t grabbedPixel(QWidget* surface, int x, int y)
{
    return surface->grab().toImage().pixel(x, y);
}

// Counts one posted message type arriving at an object.
class MessageCounter : public QObject
{
public:
    explicit MessageCounter(int type) : m_type(type) {}
    int count = 0;
    // Starts at -1 so that a parameter of 0 that did arrive can be told from no message at all.
    qintptr lastW = -1;
    qintptr lastL = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The type has to be compared before the casts: other events of the watched object pass
        // through here too, and they are not PostedMessageEvent objects.
        if (static_cast<int>(e->type()) == m_type) {
            ++count;
            lastW = static_cast<PostedMessageEvent*>(e)->wParam();
            lastL = static_cast<PostedMessageEvent*>(e)->lParam();
        }
        // False lets the event go on to the watched object, so counting does not change how the
        // window reacts.
        return false;
    }

private:
    int m_type;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The helper sampleProject() therefore sits in a plain private section, where it is not
// taken for a test.
class MainWindowTest : public ProfiledTest
{
    Q_OBJECT

public:
    MainWindowTest() : ProfiledTest("tessarom-test") {}

private:
    // Three icons (icon 2 without picture) and two messages.
    void sampleProject(TestProject& p)
    {
        // The red picture covers x 5 to 14 and y 7 to 16, clear of the green one below, so a pixel
        // from each can be checked when a message composes both.
        p.icon(1, QStringLiteral("A"), p.picture(QStringLiteral("red.bmp"), 10, 10, kRed), 5, 7, 10,
               10);
        p.icon(2, QStringLiteral("B"), QString(), 0, 0);
        // At 40, 30 with a size of 20 x 8 this covers x 40 to 59 and y 30 to 37. The edge checks
        // in iconSelection() depend on these numbers.
        p.icon(3, QStringLiteral("C"), p.picture(QStringLiteral("green.bmp"), 20, 8, kGreen), 40,
               30, 20, 8);
        p.message(1, QStringLiteral("home"), {1, 3}, 500);
        p.message(2, QStringLiteral("alert"), {3}, 250);
        p.save();
    }

private slots:
    void startUpState()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        CTESSAROMDlg& dlg = *w.dlg;
        // The title names the project file and shows unsaved changes.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("TESSAROM V1.01 - varnholt.pa[*]"));
        // windowTitle() returns the [*] placeholder as it was set, whether or not there are
        // changes, so the title comparison alone says nothing about them and the flag is checked
        // separately.
        QVERIFY(!dlg.isWindowModified());
        QCOMPARE(dlg.session().cursor().mode(), 0);
        QVERIFY(!w.check(ids::kMsgMode)->isChecked());
        QVERIFY(!w.button(ids::kShowLcd)->isEnabled());
        QVERIFY(!w.button(ids::kGetBin)->isEnabled());
        QCOMPARE(w.entries(), (QStringList{QStringLiteral("     1-A"), QStringLiteral("     2-B"),
                                           QStringLiteral("     3-C")}));
        // Entry 0 is highlighted and the cursor stands on record 1, yet the table below still has
        // a single empty row: start-up sets the highlight without running the selection.
        QCOMPARE(dlg.recordList()->currentRow(), 0);
        QVERIFY(dlg.recordList()->item(0)->isSelected());
        QCOMPARE(dlg.session().cursor().number(), 1);
        QCOMPARE(w.rows(), 1);
        QCOMPARE(w.columns(), 6);
        for (int c = 0; c < 6; ++c)
            QVERIFY(w.cell(0, c).isEmpty());
        QCOMPARE(w.heading(0), QStringLiteral("Picture file location"));
        QCOMPARE(w.heading(5), QStringLiteral("TYPE(1)"));
        auto* root = w.control<QLineEdit>(ids::kRootEdit);
        QCOMPARE(root->text(), p.root());
        QVERIFY(root->isReadOnly());
        QCOMPARE(dlg.session().document().rootDir(), p.root());
        // The LCD dialog exists from the start and is merely hidden, so its surface can be reached
        // before it is first shown.
        QVERIFY(dlg.lcdDialog());
        QVERIFY(!dlg.lcdDialog()->isVisible());
        QCOMPARE(dlg.lcdType(), 11);
        // --root is for this run only.
        QVERIFY(ProfileStore(lastProfile()).rootDirSetting().isEmpty());
    }

    void rootDirFromProfile()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        const QString name = profile();
        // Has to be written before the dialog is built under the same profile name. The options
        // below set no root directory, so the stored one must turn up in both the document and the
        // edit field.
        ProfileStore(name).writeRootDir(QStringLiteral("/data/pics"));
        MainWindowOptions options;
        // Declared before dlg so that it is destroyed after it: the options carry only a pointer
        // to the prompter.
        ScriptedUiPrompter prompter;
        options.projectPath = p.paramPath();
        options.applicationName = name;
        options.executableDir = p.dir();
        options.prompter = &prompter;
        options.deviceEvents = false;
        options.nameLookup = false;
        // The options own the backend through a unique_ptr, which makes them move-only, hence the
        // std::move into the dialog.
        options.hidBackend = std::make_unique<SimulatedBackend>(pluggedProgrammer());
        CTESSAROMDlg dlg(std::move(options));
        QCOMPARE(dlg.session().document().rootDir(), QStringLiteral("/data/pics"));
        QCOMPARE(dlg.findChild<QLineEdit*>(controlName(ids::kRootEdit))->text(),
                 QStringLiteral("/data/pics"));
    }

    void iconSelection()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        CTESSAROMDlg& dlg = *w.dlg;
        dlg.OnShowLcd();
        // select() takes a list row counted from 0, while the cursor holds a record number counted
        // from 1: row 2 is icon 3.
        w.select(2);
        QCOMPARE(dlg.session().cursor().number(), 3);
        QVERIFY(w.button(ids::kShowLcd)->isEnabled());
        const QString full = p.root() + QStringLiteral("/pics/green.bmp");
        QCOMPARE(w.cell(0, 0), full);
        QCOMPARE(w.cell(0, 1), QStringLiteral("40"));
        QCOMPARE(w.cell(0, 2), QStringLiteral("30"));
        QCOMPARE(w.cell(0, 3), QStringLiteral("20"));
        QCOMPARE(w.cell(0, 4), QStringLiteral("8"));
        QVERIFY(w.cell(0, 5).isEmpty());
        QCOMPARE(dlg.findChild<PreviewWidget*>(QStringLiteral("preview"))->path(), full);
        // The first and last pixels of the green picture: 40 + 20 - 1 = 59 and 30 + 8 - 1 = 37.
        // The pixel at x = 60 is the first one to its right and has to be white background, which
        // pins down the width as well as the position.
        QCOMPARE(grabbedPixel(dlg.lcdSurface(), 40, 30), Rgb(kGreen));
        QCOMPARE(grabbedPixel(dlg.lcdSurface(), 59, 37), Rgb(kGreen));
        QCOMPARE(grabbedPixel(dlg.lcdSurface(), 60, 30), 0xFFFFFFFFu);
        // Selecting an icon also stores its picture in the flash table under the record number.
        // messageSelection() checks the opposite for a message.
        QCOMPARE(w.flash().entry(3).width, 20);

        // An icon without picture: one empty row, no preview request.
        w.select(1);
        QCOMPARE(dlg.session().cursor().number(), 2);
        QCOMPARE(w.rows(), 1);
        for (int c = 0; c < 6; ++c)
            QVERIFY(w.cell(0, c).isEmpty());
        // With no path to show, the preview keeps the one from the previous selection instead of
        // being cleared.
        QCOMPARE(dlg.findChild<PreviewWidget*>(QStringLiteral("preview"))->path(), full);
    }

    // The click lands on the row that is already current, so the list reports no change of row.
    // The click itself has to run the selection, or the first entry could not be opened with the
    // mouse after start-up.
    void clickOnSelectedEntryRunsSelection()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        QListWidget* list = w.dlg->recordList();
        // Entry 0 is highlighted at start-up without having run the selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QCOMPARE(w.cell(0, 0), p.root() + QStringLiteral("/pics/red.bmp"));
        QCOMPARE(w.dlg->session().cursor().number(), 1);
    }

    void messageModeSwitch()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        CTESSAROMDlg& dlg = *w.dlg;
        w.check(ids::kMsgMode)->click();
        QCOMPARE(dlg.session().cursor().mode(), 1);
        QVERIFY(w.button(ids::kGetBin)->isEnabled());
        QCOMPARE(w.entries(),
                 (QStringList{QStringLiteral("     1-home"), QStringLiteral("     2-alert")}));
        QVERIFY(dlg.recordList()->selectedItems().isEmpty());
        // Leaving the icon list drops the selection: no entry is highlighted and the cursor goes
        // to record 0 instead of a message.
        QCOMPARE(dlg.session().cursor().number(), 0);
        QCOMPARE(w.columns(), 3);
        // One row for each field of a message record: row 0 is the number, row 1 the icon total,
        // rows 2 to 22 are labelled Icon[0] to Icon[20], row 23 is the timer and row 24 the
        // checksum.
        QCOMPARE(w.rows(), 25);
        // Record 0 is the table's header: its Number is the message count.
        QCOMPARE(w.cell(0, 1), QStringLiteral("2"));

        w.check(ids::kMsgMode)->click();
        QCOMPARE(dlg.session().cursor().mode(), 0);
        QVERIFY(!w.button(ids::kGetBin)->isEnabled());
        QCOMPARE(w.entries().size(), 3);
        QCOMPARE(w.columns(), 6);
    }

    void messageSelection()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        CTESSAROMDlg& dlg = *w.dlg;
        // Emptied first, so that the zero widths checked at the end show that selecting a message
        // stored nothing, not even for the icons it draws.
        w.clearFlashTable();
        w.check(ids::kMsgMode)->click();
        dlg.OnShowLcd();
        w.select(0);
        QCOMPARE(dlg.session().cursor().number(), 1);
        const QStringList marks{QStringLiteral("Message Number"), QStringLiteral("Total Icons")};
        QCOMPARE(w.cell(0, 2), marks[0]);
        QCOMPARE(w.cell(1, 2), marks[1]);
        for (int row = 0; row < 25; ++row)
            QCOMPARE(w.cell(row, 0), QString::number(row));
        QCOMPARE(w.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(w.cell(1, 1), QStringLiteral("2"));
        // Icon slot n is shown in row n + 2. Message 1 was made with icons {1, 3}, so rows 2 and 3
        // read 1 and 3.
        QCOMPARE(w.cell(2, 1), QStringLiteral("1"));
        QCOMPARE(w.cell(3, 1), QStringLiteral("3"));
        QCOMPARE(w.cell(2, 2), QStringLiteral("Icon[0]"));
        QCOMPARE(w.cell(22, 2), QStringLiteral("Icon[20]"));
        QCOMPARE(w.cell(22, 1), QStringLiteral("2")); // the next record's Number
        QCOMPARE(w.cell(23, 1), QStringLiteral("500"));
        QCOMPARE(w.cell(23, 2), QStringLiteral("Timer Duration"));
        QCOMPARE(w.cell(24, 2), QStringLiteral("Simple CheckSum"));
        // Both pictures composed at their positions; nothing stored.
        QCOMPARE(grabbedPixel(dlg.lcdSurface(), 5, 7), Rgb(kRed));
        QCOMPARE(grabbedPixel(dlg.lcdSurface(), 45, 33), Rgb(kGreen));
        QCOMPARE(w.flash().entry(1).width, 0);
        QCOMPARE(w.flash().entry(3).width, 0);
    }

    // Row 22 shows the word after the icon slots, which for message 1 is the Number of message 2.
    // For message 511 the row has to read 0, while the timer in row 23 still comes from the record
    // itself.
    void lastMessageRowAfterSlotsReadsZero()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.image().setMessageCount(511);
        p.message(511, QStringLiteral("last"), {1}, 9);
        p.image().setMessageCount(511);
        p.save();
        TestWindow w(p, profile());
        w.check(ids::kMsgMode)->click();
        w.select(510);
        QCOMPARE(w.dlg->session().cursor().number(), 511);
        QCOMPARE(w.cell(22, 1), QStringLiteral("0"));
        QCOMPARE(w.cell(23, 1), QStringLiteral("9"));
    }

    // The total of 250 is far more than the record has icon rows, and 5000 and 1023 are not icons
    // of the sample project. Selecting the message has to get through composing it, and the table
    // shows the stored values as they are, without clamping.
    void malformedMessageStaysInsideTheImage()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        p.image().setMessageTotalIcons(2, 250);
        p.image().setMessageIcon(2, 0, 5000);
        p.image().setMessageIcon(2, 1, 1023);
        p.save();
        TestWindow w(p, profile());
        w.check(ids::kMsgMode)->click();
        w.select(1);
        QCOMPARE(w.cell(1, 1), QStringLiteral("250"));
        QCOMPARE(w.cell(2, 1), QStringLiteral("5000"));
    }

    void recordListLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("entries");
        QTest::newRow("2048") << 2048 << 2048;
        // Past the limit the list ends one entry earlier than at it: a count of 2048 gives 2048
        // entries, but 3000 gives 2047.
        QTest::newRow("3000") << 3000 << 2047;
    }
    void recordListLimit()
    {
        QFETCH(int, count);
        QFETCH(int, entries);
        TestProject p{ProjectLayout::BesideRoot};
        p.image().setIconCount(static_cast<std::uint16_t>(count));
        p.save();
        TestWindow w(p, profile());
        QCOMPARE(w.dlg->recordList()->count(), entries);
        // The number is padded to six characters before the dash, and these icons have no name, so
        // 2047 reads as two spaces followed by "2047-". The last entry's text also shows that
        // numbering has no gap or shift.
        QCOMPARE(w.dlg->recordList()->item(entries - 1)->text(),
                 QStringLiteral("%1-").arg(entries, 6));
    }

    void syncReportsFollowSelections()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile(), true);
        QVERIFY(w.dlg->session().device().link()->isOpen());
        QVERIFY(w.dlg->session().log().text().startsWith(QStringLiteral("hardware connected!")));
        w.select(1); // SYNC off: nothing sent
        QVERIFY(w.hid->writes().empty());
        w.check(ids::kSync)->click();
        QCOMPARE(w.dlg->session().device().sync(), 1);
        w.select(2);
        // The report can go out after select() has returned, so the count is polled. The icon
        // number 3 in byte 2 ties the report to this selection and not to the earlier one made
        // with SYNC off.
        QTRY_COMPARE_WITH_TIMEOUT(w.hid->writes().size(), std::size_t{1}, kEventWaitMs);
        const auto writes = w.hid->writes();
        QCOMPARE(writes[0].bytes.size(), std::size_t{17});
        QCOMPARE(writes[0].bytes[1], std::uint8_t{0x83});
        QCOMPARE(writes[0].bytes[2], std::uint8_t{3});
    }

    void doubleClickOpensTheColumnsEditor_data()
    {
        QTest::addColumn<bool>("messageMode");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("opens"); // "button", "text" or ""
        // In icon mode the picture column opens the file button and the number columns a text
        // editor. In message mode only the Value column can be edited, and the columns on either
        // side of it open nothing.
        QTest::newRow("icon, picture cell") << false << 0 << 0 << "button";
        QTest::newRow("icon, TYPE(1)") << false << 0 << 5 << "text";
        QTest::newRow("icon, XS(2)") << false << 0 << 1 << "text";
        QTest::newRow("message, Byte Index") << true << 3 << 0 << "";
        QTest::newRow("message, Value") << true << 3 << 1 << "text";
        QTest::newRow("message, Mark") << true << 3 << 2 << "";
    }
    void doubleClickOpensTheColumnsEditor()
    {
        QFETCH(bool, messageMode);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, opens);
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        if (messageMode)
            w.check(ids::kMsgMode)->click();
        w.select(0);
        RecordView* list = w.dlg->listView();
        const QRect cell = list->visualRect(list->model()->index(row, column));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // Delivers what the double-click posted, so that an editor opened through a posted message
        // is there before the checks below.
        QCoreApplication::sendPostedEvents();
        // An editor that never opened was never made.
        const QWidget* text = w.textEditor();
        const QWidget* button = w.fileButton();
        // The accessors can return null, so a missing editor and a hidden one both count as not
        // open. Checking both editors on every row also catches the wrong one opening.
        QCOMPARE(text && text->isVisible(), opens == QLatin1String("text"));
        QCOMPARE(button && button->isVisible(), opens == QLatin1String("button"));
    }

    void clickPreviewsTheRowsPath()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        w.select(2);
        // Points the preview at another path first. Without this it would still hold the icon's
        // path from select(), and the check would pass even if the click did nothing.
        w.preview()->ShowPreview(QStringLiteral("/elsewhere.png"));
        RecordView* list = w.dlg->listView();
        // Clicks column 3, not the path column: a click anywhere in the row previews the path from
        // column 0, while the cursor keeps the column that was really hit.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 3)).center());
        QCOMPARE(w.preview()->path(), w.cell(0, 0));
        QCOMPARE(w.dlg->session().cursor().clickColumn(), 3);
        QCOMPARE(w.dlg->session().cursor().clickRow(), 0);
    }

    void upKeyReloadsTheIcon()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        w.select(0);
        std::uint32_t* frame = w.buffers().FrameBuffer.get();
        // A marker in the first pixel: reloading the red picture overwrites it, so a 0 that stays
        // means no reload took place.
        frame[0] = 0;
        RecordView* list = w.dlg->listView();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 1));
        QTest::keyClick(list, Qt::Key_Down); // no row 1: nothing
        QCOMPARE(frame[0], 0u);
        // Row 0 is the top row, so the current cell cannot move up, yet the key still has to
        // reload the picture.
        QTest::keyClick(list, Qt::Key_Up);
        // The alpha bits are forced on before comparing, so only the colour in the frame buffer
        // matters.
        QCOMPARE(frame[0] | 0xFF000000u, Rgb(kRed));
    }

    void showLcdAfterClose()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        MessageCounter closing(kWmLcdClosing);
        w.dlg->installEventFilter(&closing);
        w.select(0);
        w.button(ids::kShowLcd)->click();
        CIMageDialog* lcd = w.dlg->lcdDialog();
        QVERIFY(lcd->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(lcd));
        lcd->close();
        QVERIFY(!lcd->isVisible());
        // The dialog is hidden at once, but the main window learns of it through a posted message,
        // which needs the event loop to run.
        QTRY_COMPARE_WITH_TIMEOUT(closing.count, 1, kEventWaitMs);
        QCOMPARE(closing.lastW, 0);
        QCOMPARE(closing.lastL, 5);
        w.button(ids::kShowLcd)->click();
        QVERIFY(lcd->isVisible());
        // Closing hides the dialog without destroying it, so the same object is shown again and
        // pointers to it or its surface remain valid.
        QCOMPARE(w.dlg->lcdDialog(), lcd);
    }

    void deviceArrivalOpensTheLink()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile(), false);
        QVERIFY(!w.dlg->session().device().link()->isOpen());
        // Only the start-up's project line.
        const QString started = w.dlg->session().log().text();
        QVERIFY(started.startsWith(QStringLiteral("project file ")));
        QCOMPARE(started.count(QStringLiteral("\r\n")), 1);
        // The device has to be present before the arrival is announced, because the window
        // responds to the announcement by opening the link.
        w.hid->plug(kWindowProgrammer);
        emit w.dlg->session().device().notifier()->deviceChange(
            kDbtDeviceArrival, QStringLiteral("/dev/hidraw9?VID_0712&PID_00A0&MI_01"));
        QTRY_VERIFY_WITH_TIMEOUT(w.dlg->session().device().link()->isOpen(), kEventWaitMs);
        // Compared with the whole earlier log, so exactly one line may be added. The log ends its
        // lines with \r\n while the pane's text has plain \n, hence the \r removed from the
        // expected text below.
        QCOMPARE(w.dlg->session().log().text(),
                 started + QStringLiteral("hardware connected!\r\n"));
        QCOMPARE(w.control<QPlainTextEdit>(ids::kLogPane)->toPlainText(),
                 QString(started).remove(QLatin1Char('\r')) +
                     QStringLiteral("hardware connected!\n"));
    }

    void nameLookupFailureIsOneTraceLine()
    {
        // stderr into a pipe for the length of the call.
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        // Flushed before the switch so that text already buffered goes to the real stderr and not
        // into the pipe.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        // Names under .invalid are reserved and do not resolve, so the lookup fails with or
        // without a network.
        startupNameLookup("no-such-host.invalid", 1000);
        // Flushed again while stderr still leads to the pipe; otherwise the trace could come out
        // after stderr is restored and be missed. Both write ends are then closed before the read,
        // so that a lookup that printed nothing gives end of file instead of blocking.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(fds[1]);
        char text[512] = {};
        // Reads at most 511 bytes, which leaves the last zero of the buffer in place. A failed
        // read returns -1 and is turned into an empty string below, so the test fails on the
        // prefix check.
        const ssize_t n = ::read(fds[0], text, sizeof text - 1);
        ::close(fds[0]);
        const QString trace = QString::fromLocal8Bit(text, n > 0 ? int(n) : 0);
        QVERIFY2(trace.startsWith(QStringLiteral("gethostbyname error: ")), qPrintable(trace));
        QCOMPARE(trace.count(QLatin1Char('\n')), 1);
    }

    // By default a QDialog closes on Escape through reject(), and Enter presses its default
    // button. Here neither the keys nor direct calls of reject() and accept() may hide the main
    // window; it goes away through close().
    void enterAndEscapeDoNotClose()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(w.dlg.get(), key);
            QVERIFY(w.dlg->isVisible());
        }
        w.dlg->reject();
        w.dlg->accept();
        QVERIFY(w.dlg->isVisible());
    }

    void closeSavesTheProject()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        // 77 differs from the 5 that the project was saved with, so finding it in the file proves
        // that closing wrote the change.
        setIconX(w.dlg->session().document(), 1, 77);
        QVERIFY(w.dlg->close());
        QVERIFY(!w.dlg->isVisible());
        ParameterImage onDisk;
        QString error;
        QVERIFY(readParameterImage(p.paramPath(), onDisk, &error));
        QCOMPARE(onDisk.iconXS(1), 77);
        // The user is asked only when the save fails, as in failedSaveAsksBeforeClosing(); a save
        // that works closes the window without a question.
        QVERIFY(w.prompter.questions.isEmpty());
    }

    void failedSaveAsksBeforeClosing_data()
    {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("No keeps the window") << false;
        QTest::newRow("Yes closes") << true;
    }
    void failedSaveAsksBeforeClosing()
    {
        QFETCH(bool, closeAnyway);
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        w.dlg->show();
        setIconX(w.dlg->session().document(), 1, 78); // something to save
        QFile::remove(p.paramPath());                 // a save never creates the file
        w.prompter.questionAnswers.push_back(closeAnyway);
        // close() returns whether the window accepted closing, so its result equals the scripted
        // answer: No leaves the window open with the change still unsaved.
        QCOMPARE(w.dlg->close(), closeAnyway);
        QCOMPARE(w.dlg->isVisible(), !closeAnyway);
        QCOMPARE(w.prompter.messages.size(), 1);
        QCOMPARE(w.prompter.questions.size(), 1);
        // The save's own message first, then the question.
        QCOMPARE(w.prompter.calls.size(), 2);
        QVERIFY(w.prompter.calls[0].startsWith(QStringLiteral("message|")));
        QVERIFY(w.prompter.calls[1].startsWith(QStringLiteral("question|TESSAROM|")));
    }

    void aboutBox()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        QString text;
        QString button;
        // The prompter runs this script in place of a user at the dialog. The texts are copied out
        // here, while the dialog exists, into locals captured by reference, so both have to
        // outlive the trigger() call below.
        w.prompter.dialogScripts.push_back([&](QDialog& d) {
            text = d.findChild<QLabel*>(QStringLiteral("aboutText"))->text();
            button = d.findChild<QPushButton*>(controlName(ids::kOk))->text();
            d.accept();
            return int(QDialog::Accepted);
        });
        auto* action = w.dlg->findChild<QAction*>(QStringLiteral("aboutCommand"));
        QVERIFY(action);
        action->trigger();
        QCOMPARE(w.prompter.calls.last(), QString::fromUtf8("dialog|关于 TESSAROM"));
        QCOMPARE(text, QString::fromUtf8("TESSAROM，1.1 版"));
        QCOMPARE(button, QString::fromUtf8("确定"));
    }

    void logPaneShowsTheLogAtItsEnd()
    {
        TestProject p{ProjectLayout::BesideRoot};
        sampleProject(p);
        TestWindow w(p, profile());
        // The lines are added while the window is still hidden. The scroll bar gets its final
        // range once the pane is laid out, so its position at the end is polled after show().
        for (int i = 0; i < 200; ++i)
            w.dlg->AppendLog(QByteArray("line\r\n"));
        auto* pane = w.control<QPlainTextEdit>(ids::kLogPane);
        QVERIFY(pane->isReadOnly());
        QCOMPARE(pane->toPlainText().count(QStringLiteral("line")), 200);
        w.dlg->show();
        QTRY_COMPARE_WITH_TIMEOUT(pane->verticalScrollBar()->value(),
                                  pane->verticalScrollBar()->maximum(), kEventWaitMs);
    }
};

// Creates the application object and runs the slots. The .moc file is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
