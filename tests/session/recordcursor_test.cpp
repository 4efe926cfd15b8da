// SPDX-License-Identifier: MIT
// The cursor over the open document: the cells of the shown mode only, and cell edits that are
// commands of the document.
#include "opensession.h"
#include "session/editorsession.h"
#include "testproject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Starts each test with a session in icon mode on a saved project, with record row 0 selected.
// Icon 1 has x 5 and y 7, the values the tests compare against.
class CursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before openSession() opens the profile, so that settings go to the temporary folder
        // and not to the user's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(pattern(10, 6)), 5, 7);
        ParameterImage& image = m_project.image();
        image.setMessageNumber(1, 1);
        // One message gives message mode a record to select at row 0.
        image.setMessageCount(1);
        ASSERT_TRUE(openSession(m_session, m_prompter, m_project.root(), m_project.save(),
                                QStringLiteral("tessarom-cursor-test")));
        m_session.OnSelChangeRecordList(0);
    }

    QTemporaryDir m_config;
    TestProject m_project;
    RecordingPrompter m_prompter;
    // Members are destroyed in reverse order, so the session goes before the prompter it was given
    // and before the folders it uses. The two references below point into it and must be declared
    // after it.
    EditorSession m_session;
    RecordCursor& m_cursor = m_session.cursor();
    const ProjectDocument& m_document = m_session.document();
};

TEST_F(CursorTest, OnlyTheShownModesCellsCanBeReadOrWritten)
{
    ASSERT_EQ(m_cursor.mode(), kIconMode);
    EXPECT_EQ(m_cursor.cellText(kIconMode, 0, 1), QStringLiteral("5"));
    // The message view has three columns too at row 0: it still shows nothing in icon mode.
    EXPECT_EQ(m_cursor.cellText(kMessageMode, 0, 1), QString());
    // Both refused edits must leave no trace: the x cell still reads 5 and the history stays
    // empty.
    EXPECT_FALSE(m_cursor.editCell(kMessageMode, 0, 1, QStringLiteral("9")));
    EXPECT_FALSE(m_cursor.editCell(kIconMode, 1, 1, QStringLiteral("9"))); // no row 1
    EXPECT_EQ(m_cursor.cellText(kIconMode, 0, 1), QStringLiteral("5"));
    EXPECT_EQ(m_document.history().count(), 0);

    m_session.OnMsgMode(kMessageMode);
    m_session.OnSelChangeRecordList(0);
    // The icon still exists, but its cell reads empty once the other mode is shown.
    EXPECT_EQ(m_cursor.cellText(kIconMode, 0, 1), QString());
    // Row 23 has its label in column 2; the value is in column 1, which the next test edits.
    EXPECT_EQ(m_cursor.cellText(kMessageMode, 23, 2), QStringLiteral("Timer Duration"));
}

TEST_F(CursorTest, AnEditedCellIsACommandOfTheDocument)
{
    const struct
    {
        const char* name;
        int mode;
        int row;
        int column;
        const char* text;
        // An edit can be accepted without becoming a command: the width cell takes 99 and shows
        // it, while the record's field stays 0 and the history stays empty.
        int steps; // history entries after the edit
        std::function<int(const ParameterImage&)> field;
        int value;
    } rows[] = {
        {"icon x", kIconMode, 0, 1, "33", 1, [](const ParameterImage& i) { return i.iconXS(1); },
         33},
        {"icon y", kIconMode, 0, 2, "44", 1, [](const ParameterImage& i) { return i.iconYS(1); },
         44},
        {"icon width is not the record's", kIconMode, 0, 3, "99", 0,
         [](const ParameterImage& i) { return i.iconPictureWidth(1); }, 0},
        {"message timer", kMessageMode, 23, 1, "42", 1,
         [](const ParameterImage& i) { return i.messageTimerDuration(1); }, 42},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new session for each row, so the history count starts from 0.
        EditorSession session;
        RecordingPrompter prompter;
        ASSERT_TRUE(openSession(session, prompter, m_project.root(), m_project.save(),
                                QStringLiteral("tessarom-cursor-test")));
        session.OnMsgMode(row.mode);
        session.OnSelChangeRecordList(0);
        ASSERT_TRUE(session.cursor().editCell(row.mode, row.row, row.column,
                                              QString::fromLatin1(row.text)));
        EXPECT_EQ(session.cursor().cellText(row.mode, row.row, row.column),
                  QString::fromLatin1(row.text));
        // Reads the document's image and not the cell, which shows that the edit reached the
        // record.
        EXPECT_EQ(row.field(session.document().image()), row.value);
        EXPECT_EQ(session.document().history().count(), row.steps);
    }

    // Within an open cell editor the edits are one step, named at its opening.
    m_session.beginCellEdit();
    m_cursor.editCell(kIconMode, 0, 1, QStringLiteral("12"));
    m_cursor.editCell(kIconMode, 0, 2, QStringLiteral("13"));
    // True keeps the edits. The x change from 5 to 12 and the y change from 7 to 13 become one
    // entry, so the single undo below brings back both.
    m_session.endCellEdit(true);
    ASSERT_EQ(m_document.history().count(), 1);
    EXPECT_EQ(m_document.history().undoText(), QStringLiteral("Edit icon 1"));
    m_session.document().undo();
    EXPECT_EQ(m_document.image().iconXS(1), 5);
    EXPECT_EQ(m_document.image().iconYS(1), 7);
}

} // namespace
