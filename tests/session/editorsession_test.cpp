// SPDX-License-Identifier: MIT
// The open project without a window: selection, cell edits, records and GET BIN.
#include "filehelpers.h"
#include "flash/flashoutput.h"
#include "opensession.h"
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "testproject.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Three icons (icon 2 without a picture) saved; a session opened on them.
class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment is read for the settings folder, so this has to come before the session
        // opens its profile.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(pattern(10, 6)), 5, 7);
        // An empty name and no bytes make a record without a picture, which selection and build
        // must both get past.
        m_project.icon(2, QString(), QByteArray());
        m_project.icon(3, QStringLiteral("c.bmp"), picgen::bmp24(pattern(20, 4)), 40, 30);
        m_project.image().setIconDescription(1, QStringLiteral("A"));
        m_paramPath = m_project.save();
        ASSERT_TRUE(openSession(m_session, m_prompter, m_project.root(), m_paramPath,
                                QStringLiteral("tessarom-session-test")));
    }

    QTemporaryDir m_config;
    TestProject m_project;
    QString m_paramPath;
    RecordingPrompter m_prompter;
    // Declared last and so destroyed first, while the prompter and the temporary folders that it
    // uses still exist.
    EditorSession m_session;
};

TEST_F(SessionTest, SelectionFillsTheRowAndStoresThePicture)
{
    // Opening the project has already chosen the first record; no selection was made here.
    EXPECT_EQ(m_session.cursor().number(), 1);
    EXPECT_EQ(m_session.cursor().recordListEntries().first(), QStringLiteral("     1-A"));
    QStringList previews;
    QObject::connect(&m_session, &EditorSession::previewRequested,
                     [&](const QString& path) { previews.append(path); });
    // List positions count from 0, so this is icon 3, whose picture is 20 x 4 and placed at 40,30.
    m_session.OnSelChangeRecordList(2);
    EXPECT_EQ(m_session.cursor().number(), 3);
    const QString full = m_project.root() + QStringLiteral("/pics/c.bmp");
    // The cell shows the whole path, root included, while the record stores the part below the
    // root.
    EXPECT_EQ(m_session.cursor().cells().text(0, 0), full);
    EXPECT_EQ(m_session.cursor().cells().text(0, 1), QStringLiteral("40"));
    EXPECT_EQ(m_session.cursor().cells().text(0, 3), QStringLiteral("0"));
    // Selecting also loads the picture: its width is now in the flash image, though no build has
    // been run.
    EXPECT_EQ(m_session.builds().flashImage().entry(3).width, 20);
    EXPECT_EQ(previews, QStringList{full});

    m_session.OnSelChangeRecordList(1); // no picture: an empty row, no preview
    for (int c = 0; c < RecordCursor::kIconColumns; ++c)
        EXPECT_TRUE(m_session.cursor().cells().text(0, c).isEmpty());
    EXPECT_EQ(previews.size(), 1);
}

TEST_F(SessionTest, CellEditWritesThePositionFromTheCells)
{
    m_session.OnSelChangeRecordList(0);
    // Read as by parseCellInt: the blank and the plus sign are passed over and the number ends at
    // "p", giving 100.
    m_session.cursor().setCellText(0, 1, QStringLiteral(" +100px"));
    m_session.OnCellEdited();
    EXPECT_EQ(m_session.document().image().iconXS(1), 100);
    EXPECT_EQ(m_session.view().posX, 100);

    m_session.cursor().setCellText(0, 1, QStringLiteral("1911")); // 1911 + 10 > 1920
    // Called twice with the same refused value: each attempt adds its own line, and the stored x
    // stays at 100.
    m_session.OnCellEdited();
    m_session.OnCellEdited();
    EXPECT_EQ(m_session.document().image().iconXS(1), 100);
    const QString line = QString::fromUtf8(editing::kPositionLog) + QStringLiteral("\r\n");
    EXPECT_EQ(m_session.log().text(), line + line);
}

// One position to type and what it should add to the log. The coordinates are text because they go
// into cells; an empty log means that no line is expected.
struct OutsideCase
{
    const char* name;
    const char* x;
    const char* y;
    const char* log; // added to the log by the edit
};

// Adds a parameter to SessionTest, so each case starts from a newly saved and opened project.
class OutsideScreenTest : public SessionTest, public ::testing::WithParamInterface<OutsideCase>
{
};

// On a 128 x 64 screen the 10 x 6 picture of icon 1 is stored wherever 1920 x 1080 allows;
// a position past the screen adds a line saying so.
TEST_P(OutsideScreenTest, PositionPastTheScreenIsLogged)
{
    const OutsideCase& c = GetParam();
    // The screen size is set before the edit, as the check compares the picture with the size in
    // force at that moment.
    LcdViewState& view = m_session.lcdFrame().view;
    view.frameWidth = 128;
    view.frameHeight = 64;
    m_session.OnSelChangeRecordList(0);
    const QString before = m_session.log().text();
    m_session.cursor().setCellText(0, 1, QString::fromLatin1(c.x));
    m_session.cursor().setCellText(0, 2, QString::fromLatin1(c.y));
    m_session.OnCellEdited();
    // Being outside this screen does not stop the write: the value is stored in all four cases,
    // and the log is what differs.
    EXPECT_EQ(m_session.document().image().iconXS(1), QString::fromLatin1(c.x).toInt());
    EXPECT_EQ(m_session.log().text().mid(before.size()), QString::fromLatin1(c.log));
}

// The picture is 10 x 6. At 118,58 it ends exactly at 128 and 64 and still counts as inside; at
// 119 it reaches 129, and at y = 60 it reaches 66. At 432 it starts past the right edge, so it is
// wholly outside although its y would fit.
INSTANTIATE_TEST_SUITE_P(
    Positions, OutsideScreenTest,
    ::testing::Values(
        OutsideCase{"inside", "118", "58", ""},
        OutsideCase{"partly_right", "119", "10",
                    "icon 1 at 119,10 (10x6) is partly outside the 128x64 screen\r\n"},
        OutsideCase{"partly_below", "0", "60",
                    "icon 1 at 0,60 (10x6) is partly outside the 128x64 screen\r\n"},
        OutsideCase{"wholly", "432", "8",
                    "icon 1 at 432,8 (10x6) is wholly outside the 128x64 screen\r\n"}),
    [](const ::testing::TestParamInfo<OutsideCase>& p) { return std::string(p.param.name); });

// One picture that cannot be drawn, and how it is reported. An empty reason means that the wording
// is left open and the line is checked up to the file name and the colon.
struct UnshownCase
{
    const char* name;
    const char* file;
    const char* bytes;  // nullptr: the file is missing
    const char* reason; // how the logged reason begins
    bool bmpMessage;    // "Open file error bmp!" shown as well
};

// Has no SetUp, because the project depends on the parameter; the test saves and opens it in its
// own body.
class UnshownPictureTest : public ::testing::TestWithParam<UnshownCase>
{
protected:
    QTemporaryDir m_config;
    TestProject m_project;
    RecordingPrompter m_prompter;
    EditorSession m_session;
};

// A picture that cannot be drawn at a selection names its file and the reason in the log,
// in icon mode and once per such icon of a message.
TEST_P(UnshownPictureTest, SelectionLogsFileAndReason)
{
    const UnshownCase& c = GetParam();
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_project.icon(1, QString::fromLatin1(c.file), c.bytes ? QByteArray(c.bytes) : QByteArray());
    m_project.icon(2, QStringLiteral("fine.bmp"), picgen::bmp24(pattern(4, 4)), 10, 10);
    ParameterImage& image = m_project.image();
    image.setMessageNumber(1, 1);
    // The message shows the bad icon and a good one, so a log line for the wrong icon, or for
    // both, would be noticed.
    image.setMessageTotalIcons(1, 2);
    image.setMessageIcon(1, 0, 1);
    image.setMessageIcon(1, 1, 2);
    image.setMessageCount(1);
    const QString paramPath = m_project.save();
    // The prompter comes first so that messages during opening are recorded. The root and file
    // path have to be known before LoadParameterFile, which takes no arguments.
    m_session.setPrompter(&m_prompter);
    m_session.openProfile(QStringLiteral("tessarom-session-unshown"));
    m_session.resolveRootDirectory(m_project.root(), m_project.root(), paramPath);
    ASSERT_TRUE(m_session.LoadParameterFile());
    m_session.startAtFirstRecord();

    const QString full = m_project.root() + QStringLiteral("/pics/") + QString::fromLatin1(c.file);
    const QString prefix =
        QStringLiteral("cannot show %1: %2").arg(full, QString::fromLatin1(c.reason));
    m_session.OnSelChangeRecordList(0);
    const QString iconLog = m_session.log().text();
    EXPECT_TRUE(iconLog.startsWith(prefix)) << iconLog.toStdString();
    EXPECT_TRUE(iconLog.endsWith(QStringLiteral("\r\n")));
    // The whole log is counted, so opening the project and selecting its first icon may leave one
    // line between them.
    EXPECT_EQ(iconLog.count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(m_prompter.messages.contains(QStringLiteral("Open file error bmp!")), c.bmpMessage);

    m_session.OnSelChangeRecordList(1); // a picture that loads: nothing logged
    EXPECT_EQ(m_session.log().text(), iconLog);

    m_session.OnMsgMode(kMessageMode);
    m_session.OnSelChangeRecordList(0);
    // Drawing the message must add the very line that icon mode gave, once, and nothing for the
    // good icon.
    EXPECT_EQ(m_session.log().text().mid(iconLog.size()), iconLog);
}

// Missing files fail on opening, whatever their type, but the extra message box belongs to bmp
// alone. The undecodable files exist and hold plain text, so they fail later, in decoding.
INSTANTIATE_TEST_SUITE_P(
    Pictures, UnshownPictureTest,
    ::testing::Values(UnshownCase{"missing_bmp", "gone.bmp", nullptr, "cannot open: ", true},
                      UnshownCase{"missing_png", "gone.png", nullptr, "cannot open: ", false},
                      UnshownCase{"missing_jpeg", "gone.jpg", nullptr, "cannot open: ", false},
                      UnshownCase{"undecodable_png", "bad.png", "not a png at all", "", false},
                      UnshownCase{"undecodable_jpeg", "bad.jpg", "not a jpeg either", "", false}),
    [](const ::testing::TestParamInfo<UnshownCase>& p) { return std::string(p.param.name); });

TEST_F(SessionTest, MessageModeShowsTheHeaderRecord)
{
    m_session.OnMsgMode(kMessageMode);
    // Position -1 means that nothing is selected, which shows record 0, the header. The list is
    // empty because this project has no messages.
    m_session.OnSelChangeRecordList(-1);
    EXPECT_EQ(m_session.cursor().number(), 0);
    EXPECT_EQ(m_session.cursor().cells().rowCount(), 25);
    EXPECT_EQ(m_session.cursor().cells().columnCount(), RecordCursor::kMessageColumns);
    EXPECT_EQ(m_session.cursor().cells().text(24, 2), QStringLiteral("Simple CheckSum"));
    EXPECT_TRUE(m_session.cursor().recordListEntries().isEmpty());
}

TEST_F(SessionTest, NewAndDeleteChangeTheTableOfTheMode)
{
    EXPECT_EQ(m_session.newRecordNumber(), 4);
    // Nine characters are one over the limit, so the record is refused with a message and the
    // table keeps its three icons.
    EXPECT_FALSE(m_session.OnNewRecord(4, QStringLiteral("ninechars")));
    EXPECT_EQ(m_prompter.messages.size(), 1);
    EXPECT_EQ(m_session.cursor().number(), 4); // the offered number, even when refused
    EXPECT_TRUE(m_session.OnNewRecord(4, QStringLiteral("logo")));
    EXPECT_EQ(m_session.document().image().IconCount(), 4);
    EXPECT_EQ(m_session.cursor().recordListEntries().last(), QStringLiteral("     4-logo"));

    m_session.OnSelChangeRecordList(0);
    EXPECT_TRUE(m_session.OnDeleteRecord());
    EXPECT_EQ(m_session.document().image().IconCount(), 3);
    // Deleting icon 1 moves the others down by one, so "logo" goes from 4 to 3.
    EXPECT_EQ(m_session.document().image().iconDescription(3), QStringLiteral("logo"));
    m_session.OnSelChangeRecordList(-1);
    EXPECT_FALSE(m_session.OnDeleteRecord()); // no selection: the header stays
}

TEST_F(SessionTest, BuildIsTheCommandLineBuildWithTheSelectionSteps)
{
    m_session.OnSelChangeRecordList(2); // an earlier selection changes nothing in the output
    m_session.builds().prepare();
    m_session.OnMsgMode(kIconMode);
    std::vector<int> seen;
    // The callback is told of each selection step: first 0, the header, then the three icons in
    // order, including icon 2, which has no picture. The cursor follows and stays on the last one.
    const FlashBuildResult result =
        m_session.builds().build([&](int n, const IconSelection&) { seen.push_back(n); });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_session.cursor().number(), 3);
    EXPECT_EQ(m_session.cursor().cells().text(0, 1), QStringLiteral("40"));
    const QString guiPath = m_project.folder().path(QStringLiteral("gui.bin"));
    m_session.builds().writeOutput(result, guiPath);
    // The report kept by the session is the first line of the message shown to the user.
    EXPECT_EQ(m_session.builds().lastReport(),
              m_prompter.messages.last().section(QLatin1Char('\n'), 0, 0));

    // A workspace of its own, with nothing left over from the session, builds the same image under
    // the same root. Equal files then show that the earlier selections left no trace in the
    // output.
    PictureWorkspace fresh;
    const FlashBuildResult cli =
        runFlashBuild(fresh.ctx, fresh.descriptor, m_session.document().image(), m_project.root());
    const QString cliPath = m_project.folder().path(QStringLiteral("cli.bin"));
    QString error;
    ASSERT_TRUE(writeFlashOutput(*fresh.flash, cli.finalAddr, cliPath, &error));
    EXPECT_EQ(cli.finalAddr, result.finalAddr);
    EXPECT_EQ(readAll(guiPath), readAll(cliPath));
}

} // namespace
