// SPDX-License-Identifier: MIT
// The project's history, its saves and the file shared with other programs, without a window.
#include "eventloopapp.h"
#include "eventwait.h"
#include "filehelpers.h"
#include "opensession.h"
#include "project/parameterfile.h"
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "testproject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Checks undo and redo, saving, reloading and the read-only lock of a project by driving
// EditorSession objects on a real file. The fixture saves a small project and opens a session on
// it; tests then edit through the session's handlers and compare whole images, in memory and,
// through this helper, as read back from disk. saveElsewhere plays the other program, and a
// further session on the same path plays the other window. The prompter replies with an answer set
// beforehand and records what was asked, so the answer must be set before the call that may ask.
// Tests that wait for a file or lock change need an EventLoopApp that exists before the waiting
// session.
ParameterImage::Bytes onDisk(const QString& path)
{
    ParameterImage image;
    QString error;
    EXPECT_TRUE(readParameterImage(path, image, &error)) << error.toStdString();
    return image.bytes();
}

// Another program saving the project: a temporary file renamed over it.
void saveElsewhere(const QString& path, const ParameterImage& image)
{
    QString error;
    // A failed assertion returns from this helper and not from the test that called it.
    ASSERT_TRUE(writeParameterImage(path, image, &error)) << error.toStdString();
}

// Three icons and a message showing 1, 2, 3; a session opened on them.
class HistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a session is opened, so that settings are kept in the temporary folder and
        // not in the user's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        for (int n = 1; n <= 3; ++n) {
            // The pictures are 9, 10 and 11 pixels wide and icon n is stored at x = n, so the
            // records differ in more than their text.
            m_project.icon(n, QStringLiteral("p%1.bmp").arg(n), picgen::bmp24(pattern(8 + n, 4)),
                           static_cast<std::uint16_t>(n));
            m_project.image().setIconDescription(n, QStringLiteral("icon%1").arg(n));
        }
        ParameterImage& image = m_project.image();
        image.setMessageNumber(1, 1);
        image.setMessageDescription(1, QStringLiteral("alert"));
        image.setMessageTotalIcons(1, 3);
        for (int s = 0; s < 3; ++s)
            image.setMessageIcon(1, s, static_cast<std::uint16_t>(s + 1));
        image.setMessageCount(1);
        // The session loads the project from this file, so everything above has to be in the image
        // before it is saved.
        m_paramPath = m_project.save();
        open(*m_open, m_prompter);
    }

    // Also used for further sessions on the same file. While the fixture's session is alive, such
    // a session opens read-only.
    void open(EditorSession& session, RecordingPrompter& prompter)
    {
        ASSERT_TRUE(openSession(session, prompter, m_project.root(), m_paramPath,
                                QStringLiteral("tessarom-history-test")));
    }

    QTemporaryDir m_config;
    TestProject m_project;
    QString m_paramPath;
    RecordingPrompter m_prompter;
    // Held by pointer so that a test can end this session early and release the project. It is
    // declared after the prompter and the project, and is therefore destroyed before them.
    std::unique_ptr<EditorSession> m_open = std::make_unique<EditorSession>();
    // Bound to the object made above, so it must be declared after m_open and must not be used
    // once a test has called m_open.reset().
    EditorSession& m_session = *m_open;
};

} // namespace

TEST_F(HistoryTest, EveryKindOfChangeIsOneStepBackAndForth)
{
    QTemporaryDir otherRoot;
    // A change may take several calls, such as a mode switch or a selection before the edit
    // itself. One step is still expected, so those preparing calls must leave nothing in the
    // history.
    const struct
    {
        const char* name;
        QString undoText;
        std::function<void(EditorSession&)> change;
    } rows[] = {
        {"new icon", QStringLiteral("New icon 4"),
         [](EditorSession& s) { s.OnNewRecord(4, QStringLiteral("badge")); }},
        {"new message", QStringLiteral("New message 2"),
         [](EditorSession& s) {
             s.OnMsgMode(kMessageMode);
             s.OnNewRecord(2, QStringLiteral("home"));
         }},
        {"delete", QStringLiteral("Delete icon 2"),
         [](EditorSession& s) {
             // List positions count from 0, so position 1 is icon 2.
             s.OnSelChangeRecordList(1);
             s.OnDeleteRecord();
         }},
        {"picture choice", QStringLiteral("Choose picture of icon 3"),
         [this](EditorSession& s) {
             s.OnSelChangeRecordList(2);
             s.OnPictureChosen(true, m_project.root() + QStringLiteral("/pics/p1.bmp"));
         }},
        {"root directory", QStringLiteral("Root directory"),
         [&otherRoot](EditorSession& s) { s.OnBrowseRootDir(otherRoot.path()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new session per row starts from the saved file with an empty history. The fixture
        // still holds the project, so this session is read-only, which prevents saving but not
        // editing or undoing.
        EditorSession session;
        RecordingPrompter prompter;
        open(session, prompter);
        const ParameterImage::Bytes before = session.document().image().bytes();
        const QString rootBefore = session.document().rootDir();
        row.change(session);
        const ParameterImage::Bytes after = session.document().image().bytes();
        const QString rootAfter = session.document().rootDir();
        // Without a visible change the undo checks below would pass without proving anything. The
        // root is compared separately because it is kept beside the image and not in its bytes.
        ASSERT_TRUE(before != after || rootBefore != rootAfter);
        ASSERT_EQ(session.document().history().count(), 1);
        EXPECT_EQ(session.document().history().undoText(), row.undoText);
        session.document().undo();
        EXPECT_TRUE(session.document().image().bytes() == before);
        EXPECT_EQ(session.document().rootDir(), rootBefore);
        session.document().redo();
        EXPECT_TRUE(session.document().image().bytes() == after);
        EXPECT_EQ(session.document().rootDir(), rootAfter);
    }
}

TEST_F(HistoryTest, DeleteAsksNamingTheMessagesAndKeepsThemWhole)
{
    m_session.OnSelChangeRecordList(1);
    EXPECT_EQ(m_session.cursor().deleteQuestion(),
              QStringLiteral("Delete icon 2 \"icon2\"?\nMessages that show it: 1 \"alert\"."));
    ASSERT_TRUE(m_session.OnDeleteRecord());
    // A reference to the live image, so the checks after undo see the restored state without
    // fetching it again.
    const ParameterImage& image = m_session.document().image();
    EXPECT_EQ(image.IconCount(), 2);
    EXPECT_EQ(image.messageIcon(1, 0), 1);
    // The slot that showed the deleted icon becomes 0 and is not closed up, so the other icons
    // keep their places in the message.
    EXPECT_EQ(image.messageIcon(1, 1), 0);
    EXPECT_EQ(image.messageIcon(1, 2), 2); // icon 3 is icon 2 now
    EXPECT_EQ(image.iconPicturePath(2), QStringLiteral("/pics/p3.bmp"));
    m_session.document().undo(); // renumbering included
    EXPECT_EQ(image.IconCount(), 3);
    EXPECT_EQ(image.messageIcon(1, 1), 2);
    EXPECT_EQ(image.messageIcon(1, 2), 3);
    // Undoing back to the saved state counts as unmodified, so closing now would have nothing to
    // write.
    EXPECT_FALSE(m_session.document().modified());
}

TEST_F(HistoryTest, OneEditorOpeningIsOneStepAndEscapePutsItBack)
{
    m_session.OnSelChangeRecordList(0);
    const ParameterImage::Bytes before = m_session.document().image().bytes();
    // The first pass gives up the edit and the second keeps it. In this order, a count of 1 at the
    // end proves that the abandoned pass added no step.
    for (const bool keep : {false, true}) {
        m_session.beginCellEdit();
        for (const char* typed : {"3", "30", "300"}) { // the live updates of one editor
            // Each pass writes 3, 30 and 300 into the image as if typed. beginCellEdit and
            // endCellEdit enclose these writes, which is what makes them one step.
            m_session.cursor().setCellText(0, 1, QString::fromLatin1(typed));
            m_session.OnCellEdited();
        }
        m_session.endCellEdit(keep);
    }
    EXPECT_EQ(m_session.document().image().iconXS(1), 300);
    ASSERT_EQ(m_session.document().history().count(), 1); // Escape left no step
    EXPECT_EQ(m_session.document().history().undoText(), QStringLiteral("Edit icon 1"));
    m_session.document().undo();
    EXPECT_TRUE(m_session.document().image().bytes() == before);
    EXPECT_EQ(m_session.cursor().cells().text(0, 1),
              QStringLiteral("1")); // the cell shows it again
}

TEST_F(HistoryTest, PictureChoiceUnderTheRootAndOutsideIt)
{
    // A folder without "Tessarom" in its path, as root directory.
    QTemporaryDir plain;
    QDir(plain.path()).mkpath(QStringLiteral("art"));
    const QString picture = plain.path() + QStringLiteral("/art/x.bmp");
    picgen::writePictureFile(picture, picgen::bmp24(pattern(6, 6)));
    // With this root the path has no "Tessarom" to cut at, so the stored path is found by taking
    // the root itself off the front.
    m_session.OnBrowseRootDir(plain.path());
    m_session.OnSelChangeRecordList(0);
    m_session.cursor().setClickCell(0, 0);
    m_prompter.messages.clear(); // the old picture is not under the new root
    EXPECT_EQ(m_session.OnPictureChosen(true, picture), 1);
    EXPECT_EQ(m_session.document().image().iconPicturePath(1), QStringLiteral("/art/x.bmp"));
    EXPECT_TRUE(m_prompter.messages.isEmpty());

    // Under a "Tessarom" folder: stored as always, and the root that finds it offered.
    QTemporaryDir other;
    const QString tessarom = other.path() + QStringLiteral("/Tessarom");
    QDir(other.path()).mkpath(QStringLiteral("Tessarom/pics"));
    const QString elsewhere = tessarom + QStringLiteral("/pics/p2.bmp");
    picgen::writePictureFile(elsewhere, picgen::bmp24(pattern(5, 5)));
    // The stored path is the same whichever answer is given; the answer decides whether the root
    // moves to the folder where that path is found.
    for (const bool useIt : {false, true}) {
        m_prompter.answer = useIt;
        m_prompter.questions.clear();
        EXPECT_EQ(m_session.OnPictureChosen(true, elsewhere), 1);
        EXPECT_EQ(m_session.document().image().iconPicturePath(1), QStringLiteral("/pics/p2.bmp"));
        ASSERT_EQ(m_prompter.questions.size(), 1);
        EXPECT_TRUE(m_prompter.questions.first().contains(
            QStringLiteral("The picture is not under the root directory %1: it will not be "
                           "found. Use %2 as root directory?")
                .arg(plain.path(), tessarom)));
        EXPECT_EQ(m_session.document().rootDir(), useIt ? tessarom : plain.path());
        if (useIt)
            break;
    }
    // The root change and the choice were one step.
    m_session.document().undo();
    // The first pass had already stored this picture path, so the root is the part that can be
    // seen going back.
    EXPECT_EQ(m_session.document().rootDir(), plain.path());
}

TEST_F(HistoryTest, CloseWritesOnlyWhatChangedAndAsksBeforeOverwritingAnotherSave)
{
    const QDateTime written = QFileInfo(m_paramPath).lastModified();
    EXPECT_EQ(m_session.document().saveBeforeClose(), ProjectDocument::SaveOutcome::Unchanged);
    // An unchanged time stamp shows that the file was not rewritten, even with identical content.
    EXPECT_EQ(QFileInfo(m_paramPath).lastModified(), written);

    m_session.OnNewRecord(4, QStringLiteral("badge")); // saves the image before the icon
    EXPECT_TRUE(m_session.document().modified());
    // Read after OnNewRecord, which itself saves, and changed in one description. The file thus
    // differs both from this window's last save and from its unsaved image.
    ParameterImage other;
    other.bytes() = onDisk(m_paramPath);
    other.setIconDescription(1, QStringLiteral("theirs"));
    saveElsewhere(m_paramPath, other);

    m_prompter.answer = false;
    EXPECT_EQ(m_session.document().saveBeforeClose(), ProjectDocument::SaveOutcome::Declined);
    // Declining leaves the other program's file in place; the next call has to ask again, as the
    // conflict still exists.
    EXPECT_EQ(m_prompter.questions.size(), 1);
    EXPECT_TRUE(m_prompter.questions.first().contains(
        QStringLiteral("The project file has been changed by another program. Overwrite it with "
                       "the project in this window?")));
    EXPECT_TRUE(onDisk(m_paramPath) == other.bytes());

    m_prompter.answer = true;
    EXPECT_EQ(m_session.document().save(), ProjectDocument::SaveOutcome::Saved);
    EXPECT_TRUE(onDisk(m_paramPath) == m_session.document().image().bytes());
    EXPECT_FALSE(m_session.document().modified());
    // Its own save is no change from elsewhere: no second question.
    m_session.OnNewRecord(5, QStringLiteral("tick"));
    EXPECT_EQ(m_session.document().saveBeforeClose(), ProjectDocument::SaveOutcome::Saved);
    // Still two: one declined, one accepted. Saving made the file's new state the known one, so
    // the save after it found no conflict.
    EXPECT_EQ(m_prompter.questions.size(), 2);
}

TEST_F(HistoryTest, ASecondSessionOnTheProjectIsReadOnly)
{
    EditorSession second;
    RecordingPrompter prompter;
    open(second, prompter);
    EXPECT_FALSE(m_session.document().readOnly());
    ASSERT_TRUE(second.document().readOnly());
    // Both sessions live in this process, so the holder named is the process running the test.
    EXPECT_TRUE(second.document().readOnlyHolder().contains(
        QString::number(QCoreApplication::applicationPid())));
    // A read-only document can still be edited in memory; it is the save that fails, with a
    // message and without touching the file.
    setIconX(second.document(), 1, 99);
    const ParameterImage::Bytes before = onDisk(m_paramPath);
    EXPECT_EQ(second.document().saveBeforeClose(), ProjectDocument::SaveOutcome::Failed);
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(onDisk(m_paramPath) == before);
}

TEST_F(HistoryTest, AChangeOnDiskIsReloadedWhileNothingIsUnsaved)
{
    const EventLoopApp app;
    // This also releases the project, so the session opened below can write. m_session refers to
    // nothing from here on.
    m_open.reset(); // one made after the application, so that its file watch runs
    EditorSession session;
    RecordingPrompter prompter;
    open(session, prompter);
    // The spy is connected before the file changes, so the signal cannot be missed. wait() then
    // runs the event loop in which the file watch reports.
    QSignalSpy restored(&session, &EditorSession::placeRestored);
    ParameterImage other;
    other.bytes() = onDisk(m_paramPath);
    other.setIconDescription(1, QStringLiteral("theirs"));
    saveElsewhere(m_paramPath, other);
    ASSERT_TRUE(restored.wait(kEventWaitMs));
    EXPECT_EQ(session.document().image().iconDescription(1), QStringLiteral("theirs"));
    EXPECT_TRUE(session.log().text().contains(QStringLiteral("was changed by another program")));
    EXPECT_FALSE(session.document().modified());
}

TEST_F(HistoryTest, AChangeOnDiskWithUnsavedEditsIsToldOnceAndReloadBringsItBack)
{
    const EventLoopApp app;
    m_open.reset();
    EditorSession session;
    RecordingPrompter prompter;
    open(session, prompter);
    QSignalSpy told(&session.document(), &ProjectDocument::changedElsewhereWhileModified);
    // Adding the icon first saves the image without it, so the file read back below has three
    // icons while the session has four.
    session.OnNewRecord(4, QStringLiteral("badge"));
    ASSERT_TRUE(session.document().modified());
    ParameterImage other;
    other.bytes() = onDisk(m_paramPath);
    other.setIconDescription(1, QStringLiteral("theirs"));
    saveElsewhere(m_paramPath, other);
    ASSERT_TRUE(told.wait(kEventWaitMs));
    EXPECT_EQ(session.log().text().count(QStringLiteral("The project file was changed by another "
                                                        "program.")),
              1);
    // Unlike in the test above, the file is not loaded by itself, because that would discard the
    // unsaved icon.
    EXPECT_EQ(session.document().image().iconDescription(4), QStringLiteral("badge"));
    // The same change seen again is not told again.
    saveElsewhere(m_paramPath, other);
    // The file is replaced with the same content, so the full 300 ms have to pass without a
    // signal.
    EXPECT_FALSE(told.wait(300));
    EXPECT_EQ(told.size(), 1);

    prompter.answer = false;
    // Reloading would lose the unsaved icon, so it asks first; a refusal returns false and keeps
    // the edit.
    EXPECT_FALSE(session.document().reload());
    EXPECT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(session.document().image().iconDescription(4), QStringLiteral("badge"));
    prompter.answer = true;
    EXPECT_TRUE(session.document().reload());
    EXPECT_EQ(session.document().image().iconDescription(1), QStringLiteral("theirs"));
    // Back to three: the unsaved icon is gone and the other program's text is in.
    EXPECT_EQ(session.document().image().IconCount(), 3);
    EXPECT_FALSE(session.document().modified());
    // Nothing unsaved: no question.
    EXPECT_TRUE(session.document().reload());
    EXPECT_EQ(prompter.questions.size(), 2);
}

TEST_F(HistoryTest, AReadOnlySessionTakesTheLockWhenTheOtherOneEnds)
{
    const EventLoopApp app;
    // Made after the application object so that it can receive events. The fixture's session is
    // older, but it only has to hold the project and then end.
    auto second = std::make_unique<EditorSession>();
    RecordingPrompter prompter;
    open(*second, prompter);
    ASSERT_TRUE(second->document().readOnly());
    // Connected before the first session ends, so the change of state cannot slip by unseen.
    QSignalSpy writable(&second->document(), &ProjectDocument::readOnlyChanged);
    m_session.OnNewRecord(4, QStringLiteral("badge"));
    EXPECT_EQ(m_session.document().saveBeforeClose(), ProjectDocument::SaveOutcome::Saved);
    // Destroying the session gives up the project; the waiting one notices this through the event
    // loop and takes over.
    m_open.reset();
    ASSERT_TRUE(writable.wait(kEventWaitMs));
    EXPECT_FALSE(second->document().readOnly());
    EXPECT_TRUE(second->log().text().contains(QStringLiteral("no longer open elsewhere")));
    // It had nothing unsaved: what the first one saved is its project now.
    EXPECT_EQ(second->document().image().IconCount(), 4);
    // Being writable is proved by an actual save, compared with what is on disk.
    setIconX(second->document(), 1, 99);
    EXPECT_EQ(second->document().save(), ProjectDocument::SaveOutcome::Saved);
    EXPECT_EQ(onDisk(m_paramPath), second->document().image().bytes());
}

// The end of the process asks nothing: it saves when no question would be needed.
TEST_F(HistoryTest, SavingWithoutAskingNeverAsksAndNeverOverwritesAnotherSave)
{
    EXPECT_EQ(m_session.document().saveWithoutAsking(), ProjectDocument::SaveOutcome::Unchanged);
    setIconX(m_session.document(), 1, 42);
    EXPECT_EQ(m_session.document().saveWithoutAsking(), ProjectDocument::SaveOutcome::Saved);
    EXPECT_EQ(onDisk(m_paramPath), m_session.document().image().bytes());

    // A new edit here and a save from elsewhere make a conflict that would need a question, so the
    // outcome is Failed where saveBeforeClose would have asked.
    setIconX(m_session.document(), 1, 43);
    ParameterImage other;
    other.bytes() = onDisk(m_paramPath);
    other.setIconDescription(2, QStringLiteral("theirs"));
    saveElsewhere(m_paramPath, other);
    EXPECT_EQ(m_session.document().saveWithoutAsking(), ProjectDocument::SaveOutcome::Failed);
    EXPECT_EQ(onDisk(m_paramPath), other.bytes());
    EXPECT_TRUE(m_prompter.questions.isEmpty());
    EXPECT_TRUE(m_prompter.choices.isEmpty());
    // The edit remains marked as unsaved, so a failed attempt does not pass for a saved project.
    EXPECT_TRUE(m_session.document().modified());
}
