// SPDX-License-Identifier: MIT
// One user's session, end to end through the real widgets: a new icon with a chosen picture
// and a typed position, a new message of three icons on the virtual LCD, close, a second
// start on the same files, and GET BIN.
#include "eventwait.h"
#include "flash/flashimage.h"
#include "flash/flashoutput.h"
#include "lcd/lcdsurface.h"
#include "mainwindowfixture.h"
#include "pictures/picturebuffers.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using namespace tessarom;
using namespace tessarom::test;

namespace {

constexpr picgen::Rgba kRed{200, 10, 10, 255};
constexpr picgen::Rgba kGreen{10, 200, 10, 255};
constexpr picgen::Rgba kBlue{10, 10, 200, 255};
constexpr std::uint32_t kClearedFrame = 0xFF462900u; // ClearFrame's dark brown, painted
constexpr int kNewX = 200;
constexpr int kNewY = 120;

std::uint32_t Rgb(picgen::Rgba c)
{
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

std::uint16_t U16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t U32(const QByteArray& bytes, qsizetype at)
{
    return U16(bytes, at) | std::uint32_t{U16(bytes, at + 2)} << 16;
}

// The user at the main window: clicks, double-clicks and keys go where the focus is.
struct User : ShownWindow
{
    using ShownWindow::ShownWindow;
    QWidget* focus() const { return QApplication::focusWidget(); }

    // Types over the selected text of the widget with the focus, then presses key.
    void type(const QString& text, Qt::Key key = Qt::Key_Return)
    {
        QTest::keyClicks(focus(), text);
        QTest::keyClick(focus(), key);
        flushEvents();
    }
    // "New Icon": the record editor gets the description typed and Enter.
    void newRecord(const QString& description)
    {
        prompter.dialogScripts.push_back([this, description](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(controlName(ids::kDescriptionEdit));
            if (dialog.focusWidget() != edit)
                return int(QDialog::Rejected);
            QTest::keyClicks(edit, description);
            QTest::keyClick(edit, Qt::Key_Return); // the default button, OK
            m_editorWidth = dialog.width();
            m_editorCaptionWidth =
                QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle());
            return dialog.result();
        });
        click(ids::kNewRecord);
    }
    std::uint32_t lcd(int x, int y) const { return surfacePixel(view(), buffers(), x, y); }
    Qt::Alignment alignment(int row, int column) const
    {
        return list()
            ->model()
            ->index(row, column)
            .data(Qt::TextAlignmentRole)
            .value<Qt::Alignment>();
    }

    int m_editorWidth = 0;
    int m_editorCaptionWidth = 0;
};

} // namespace

class UserSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void session();

private:
    void firstStart(TestProject& project);
    void newIconWithPicture(User& u, const QString& chosen);
    void newMessageOfThreeIcons(User& u);
    void secondStart(const TestProject& project);
    void getBin(User& u, const TestProject& project);

    QTemporaryDir m_config;
    const QString m_profile = QStringLiteral("tessarom-usersession");
};

void UserSessionTest::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void UserSessionTest::session()
{
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"),
                 project.picture(QStringLiteral("logo.bmp"), 64, 32, kRed), 10, 20, 64, 32);
    project.icon(2, QStringLiteral("dot"),
                 project.picture(QStringLiteral("dot.bmp"), 16, 16, kGreen), 100, 100, 16, 16);
    project.message(1, QStringLiteral("home"), {1, 2}, 500);
    project.save();
    firstStart(project);
    if (QTest::currentTestFailed())
        return;
    secondStart(project);
}

void UserSessionTest::firstStart(TestProject& project)
{
    const QString chosen = project.root() + QStringLiteral("/pics/extra.bmp");
    picgen::writePictureFile(chosen, picgen::bmp24(picgen::Picture(40, 20, kBlue)));
    User u(project, m_profile);
    QVERIFY(u.ready());
    newIconWithPicture(u, chosen);
    if (QTest::currentTestFailed())
        return;

    // Selecting another icon shows that one alone.
    u.pick(0);
    QCOMPARE(u.lcd(15, 25), Rgb(kRed));
    QCOMPARE(u.lcd(kNewX + 5, kNewY + 5), kSurfaceBackground);

    newMessageOfThreeIcons(u);
    if (QTest::currentTestFailed())
        return;

    // The window's close box: the window system's close request reaches the window.
    u.dlg->windowHandle()->close();
    flushEvents();
    QVERIFY(!u.dlg->isVisible());
    const ParameterImage disk = onDisk(project);
    QCOMPARE(disk.bytes(), u.dlg->session().document().image().bytes());
}

void UserSessionTest::newIconWithPicture(User& u, const QString& chosen)
{
    // A new user's first command: "New Icon", before any selection.
    u.newRecord(QStringLiteral("extra"));
    QCOMPARE(u.prompter.calls.first(), QStringLiteral("dialog|Message List Edit"));
    QVERIFY(u.prompter.messages.isEmpty());
    // The record editor is wide enough for its whole caption.
    QVERIFY(u.m_editorWidth > 2 * u.m_editorCaptionWidth);
    QCOMPARE(u.entries().last(), QStringLiteral("     3-extra"));
    QCOMPARE(int(u.dlg->session().cursor().number()), 3);
    QVERIFY(u.button(ids::kShowLcd)->isEnabled());

    u.doubleClickCell(0, 0);
    QPointer<QPushButton> fileButton = u.fileButton();
    QVERIFY(fileButton->isVisible());
    u.prompter.openAnswers.push_back(chosen);
    QTest::mouseClick(fileButton, Qt::LeftButton);
    flushEvents();
    QVERIFY(u.prompter.messages.isEmpty());
    QVERIFY(!fileButton || !fileButton->isVisible());
    // The focus stays in the list, not in the root folder's box.
    QCOMPARE(u.focus(), static_cast<QWidget*>(u.list()));
    QCOMPARE(u.dlg->session().document().image().iconPicturePath(3),
             QStringLiteral("/pics/extra.bmp"));
    QCOMPARE((QStringList{u.cell(0, 0), u.cell(0, 1), u.cell(0, 2), u.cell(0, 3), u.cell(0, 4)}),
             (QStringList{chosen, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("40"),
                          QStringLiteral("20")}));
    for (int column = 1; column <= 4; ++column)
        QVERIFY(u.alignment(0, column) & Qt::AlignHCenter);

    // The position typed into XS(2) and YS(2); Enter moves on, Escape ends.
    u.doubleClickCell(0, 1);
    QCOMPARE(u.focus(), static_cast<QWidget*>(u.textEditor()));
    u.type(QString::number(kNewX));
    QCOMPARE(u.textEditor()->column(), 2);
    u.type(QString::number(kNewY));
    QCOMPARE(u.textEditor()->column(), 3);
    QTest::keyClick(u.focus(), Qt::Key_Escape);
    flushEvents();
    QVERIFY(!u.textEditor()->isVisible());
    QCOMPARE(u.focus(), static_cast<QWidget*>(u.list()));
    const ParameterImage& image = u.dlg->session().document().image();
    QCOMPARE(int(image.iconXS(3)), kNewX);
    QCOMPARE(int(image.iconYS(3)), kNewY);
    QCOMPARE(int(image.iconPictureWidth(3)), 40);
    QCOMPARE(int(image.iconPictureHeight(3)), 20);
    // Nothing logged but the start-up's project line.
    QVERIFY(u.dlg->session().log().text().startsWith(QStringLiteral("project file ")));
    QCOMPARE(u.dlg->session().log().text().count(QStringLiteral("\r\n")), 1);

    u.click(ids::kShowLcd);
    QVERIFY(u.dlg->lcdDialog()->isVisible());
    QCOMPARE(u.lcd(kNewX, kNewY), Rgb(kBlue));
    QCOMPARE(u.lcd(kNewX + 39, kNewY + 19), Rgb(kBlue));
    QCOMPARE(u.lcd(kNewX - 1, kNewY), kSurfaceBackground);
}

void UserSessionTest::newMessageOfThreeIcons(User& u)
{
    QTest::mouseClick(u.check(ids::kMsgMode), Qt::LeftButton);
    flushEvents();
    QVERIFY(u.button(ids::kGetBin)->isEnabled());
    // The three columns fit beside the vertical scroll bar the 25 rows need.
    QTRY_VERIFY_WITH_TIMEOUT(u.list()->verticalScrollBar()->isVisible(), kEventWaitMs);
    QVERIFY(3 * u.list()->columnWidth(0) <= u.list()->viewport()->width());
    QVERIFY(!u.list()->horizontalScrollBar()->isVisible());

    u.newRecord(QStringLiteral("combo"));
    QCOMPARE(u.entries().last(), QStringLiteral("     2-combo"));
    QCOMPARE(int(u.dlg->session().cursor().number()), 2);

    // "Total Icons" and Icon[0] to Icon[2]: Enter moves down the Value column.
    u.doubleClickCell(1, 1);
    QCOMPARE(u.focus(), static_cast<QWidget*>(u.textEditor()));
    for (const char* value : {"3", "1", "3", "2"})
        u.type(QString::fromLatin1(value));
    QCOMPARE(u.textEditor()->row(), 5);
    QTest::keyClick(u.focus(), Qt::Key_Escape);
    flushEvents();
    const ParameterImage& image = u.dlg->session().document().image();
    QCOMPARE(int(image.messageTotalIcons(2)), 3);
    QCOMPARE(int(image.messageIcon(2, 0)), 1);
    QCOMPARE(int(image.messageIcon(2, 1)), 3);
    QCOMPARE(int(image.messageIcon(2, 2)), 2);

    // Selecting the message composes its three icons on the LCD.
    u.pick(1);
    QCOMPARE(u.lcd(10, 20), Rgb(kRed));
    QCOMPARE(u.lcd(73, 51), Rgb(kRed));
    QCOMPARE(u.lcd(kNewX + 20, kNewY + 10), Rgb(kBlue));
    QCOMPARE(u.lcd(108, 108), Rgb(kGreen));
    QCOMPARE(u.lcd(300, 250), kClearedFrame);
    // What the surface paints is what surfacePixel says.
    const QImage shot = u.dlg->lcdSurface()->grab().toImage();
    QCOMPARE(shot.pixel(kNewX + 20, kNewY + 10), Rgb(kBlue));
}

void UserSessionTest::secondStart(const TestProject& project)
{
    User u(project, m_profile);
    QVERIFY(u.ready());
    QCOMPARE(u.entries(), (QStringList{QStringLiteral("     1-logo"), QStringLiteral("     2-dot"),
                                       QStringLiteral("     3-extra")}));
    u.pick(2);
    QCOMPARE(
        (QStringList{u.cell(0, 0), u.cell(0, 1), u.cell(0, 2), u.cell(0, 3), u.cell(0, 4)}),
        (QStringList{project.root() + QStringLiteral("/pics/extra.bmp"), QString::number(kNewX),
                     QString::number(kNewY), QStringLiteral("40"), QStringLiteral("20")}));
    QTest::mouseClick(u.check(ids::kMsgMode), Qt::LeftButton);
    flushEvents();
    QCOMPARE(u.entries().last(), QStringLiteral("     2-combo"));
    u.pick(1);
    QCOMPARE(u.cell(1, 1), QStringLiteral("3"));
    QCOMPARE((QStringList{u.cell(2, 1), u.cell(3, 1), u.cell(4, 1)}),
             (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
    getBin(u, project);
}

void UserSessionTest::getBin(User& u, const TestProject& project)
{
    const QString out = project.path(QStringLiteral("session.bin"));
    u.prompter.saveAnswers.push_back({out, kFileTypeBin});
    u.click(ids::kGetBin);
    // Icons 1 to 3 back to back: 64 x 32, 16 x 16 and 40 x 20 RGB565 pictures.
    const std::uint32_t end = 64 * 32 * 2 + 16 * 16 * 2 + 40 * 20 * 2;
    QCOMPARE(u.prompter.messages.last().section(QLatin1Char(','), 0, 0),
             QStringLiteral("Final Addr:") + QString::number(end, 16).toUpper());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bin = file.readAll();
    QCOMPARE(bin.size(), qsizetype(flash::kTableSize + end));
    const qsizetype entry = 3 * flash::kEntrySize;
    QCOMPARE(U16(bin, entry), 3);
    QCOMPARE(U16(bin, entry + 2), kNewX);
    QCOMPARE(U16(bin, entry + 4), kNewY);
    QCOMPARE(U16(bin, entry + 6), 20); // height before width
    QCOMPARE(U16(bin, entry + 8), 40);
    QCOMPARE(int(static_cast<std::uint8_t>(bin[entry + 11])), 0);
    const std::uint32_t offset = U32(bin, entry + 12);
    QCOMPARE(offset, std::uint32_t{64 * 32 * 2 + 16 * 16 * 2});
    const std::uint16_t blue = PackRgb565(kBlue.r, kBlue.g, kBlue.b);
    for (std::uint32_t i = 0; i < 40 * 20; ++i)
        if (U16(bin, qsizetype(flash::kTableSize + offset + 2 * i)) != blue)
            QFAIL(qPrintable(QStringLiteral("pixel %1 of the new icon").arg(i)));
}

QTEST_MAIN(UserSessionTest)
#include "usersession_test.moc"
