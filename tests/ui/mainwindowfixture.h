// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"
#include "flash/flashimage.h"
#include "iconplacement.h"
#include "picgen.h"
#include "pictures/picturebuffers.h"
#include "project/parameterfile.h"
#include "project/parameterimage.h"
#include "session/editorsession.h"
#include "simulatedhid.h"
#include "testproject.h"
#include "ui/celltexteditor.h"
#include "ui/controlids.h"
#include "ui/ctessaromdlg.h"
#include "ui/previewwidget.h"
#include "ui/recordview.h"
#include "ui/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace tessarom::test {

// The programmer a window finds when one is plugged in.
inline const HidInterfaceInfo kWindowProgrammer{"/dev/hidraw-fake", 0x0712, 0x00A0, 1, ""};

// A simulated bus with that programmer plugged in.
inline std::shared_ptr<SimulatedHid> pluggedProgrammer()
{
    auto hid = std::make_shared<SimulatedHid>();
    hid->plug(kWindowProgrammer);
    return hid;
}

// The main window on a test project, every dialog answered by the scripted prompter.
struct TestWindow
{
    ScriptedUiPrompter prompter;
    std::shared_ptr<SimulatedHid> hid = std::make_shared<SimulatedHid>();
    std::unique_ptr<CTESSAROMDlg> dlg;

    // profileName separates the settings of one test from another's.
    // prepare answers what the start-up asks (it runs inside the window's constructor).
    TestWindow(const TestProject& project, const QString& profileName, bool devicePresent = false,
               const std::function<void(ScriptedUiPrompter&)>& prepare = {})
    {
        if (devicePresent)
            hid->plug(kWindowProgrammer);
        if (prepare)
            prepare(prompter);
        MainWindowOptions options;
        options.projectPath = project.paramPath();
        options.rootDir = project.root();
        options.applicationName = profileName;
        options.executableDir = project.dir();
        options.prompter = &prompter;
        options.hidBackend = std::make_unique<SimulatedBackend>(hid);
        options.deviceEvents = false;
        options.nameLookup = false;
        dlg = std::make_unique<CTESSAROMDlg>(std::move(options));
    }

    template <typename T> T* control(int id) const { return dlg->findChild<T*>(controlName(id)); }
    // The window's command of that object name ("saveCommand"), or null.
    QAction* action(const char* name) const
    {
        return dlg->findChild<QAction*>(QString::fromLatin1(name));
    }
    EditorSession& session() const { return dlg->session(); }
    const FlashImage& flash() const { return dlg->session().builds().flashImage(); }
    // A picture table as at start-up, before the first selection stored its picture.
    void clearFlashTable() const { const_cast<FlashImage&>(flash()).clearTable(); }
    PictureBuffers& buffers() const { return dlg->session().lcdFrame().buffers; }
    const LcdViewState& view() const { return dlg->session().view(); }
    PreviewWidget* preview() const
    {
        return dlg->findChild<PreviewWidget*>(QStringLiteral("preview"));
    }
    // The open text editor (the last one made while none is open), or null.
    CellTextEditor* textEditor() const
    {
        return latest<CellTextEditor>(QStringLiteral("cellEditor"));
    }
    // The "..." button (the last one made while none shows), or null.
    QPushButton* fileButton() const { return latest<QPushButton>(QStringLiteral("pictureButton")); }
    template <typename T> T* latest(const QString& name) const
    {
        const QList<T*> all = dlg->findChildren<T*>(name);
        for (T* editor : all)
            if (editor->isVisible())
                return editor;
        return all.isEmpty() ? nullptr : all.last();
    }
    QPushButton* button(int id) const { return control<QPushButton>(id); }
    QCheckBox* check(int id) const { return control<QCheckBox>(id); }
    // Selects record list entry i as a click would, also the entry already highlighted.
    void select(int i) const
    {
        {
            const QSignalBlocker block(dlg->recordList());
            dlg->recordList()->clearSelection();
        }
        dlg->recordList()->setCurrentRow(i);
    }
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < dlg->recordList()->count(); ++i)
            texts.append(dlg->recordList()->item(i)->text());
        return texts;
    }
    QString cell(int row, int column) const
    {
        const QAbstractItemModel* model = dlg->listView()->model();
        return model->index(row, column).data().toString();
    }
    int rows() const { return dlg->listView()->model()->rowCount(); }
    int columns() const { return dlg->listView()->model()->columnCount(); }
    QString heading(int column) const
    {
        return dlg->listView()->model()->headerData(column, Qt::Horizontal).toString();
    }
};

// Delivers posted messages; a handled message may post the next one (an edit request, a
// cell notice).
inline void flushEvents()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// The main window shown and active, so the editors can take the focus; the mouse goes
// where a user would click.
struct ShownWindow : TestWindow
{
    ShownWindow(const TestProject& project, const QString& profile) : TestWindow(project, profile)
    {
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
    }
    bool ready() { return QTest::qWaitForWindowActive(dlg.get()); }
    RecordView* list() const { return dlg->listView(); }

    // Clicks record list entry i (the selection operation runs even for the entry selected).
    void pick(int i)
    {
        QListWidget* records = dlg->recordList();
        records->scrollToItem(records->item(i));
        QTest::mouseClick(records->viewport(), Qt::LeftButton, Qt::NoModifier,
                          records->visualItemRect(records->item(i)).center());
        flushEvents();
    }
    void click(int id)
    {
        QTest::mouseClick(button(id), Qt::LeftButton);
        flushEvents();
    }
    void doubleClickCell(int row, int column)
    {
        list()->scrollTo(list()->model()->index(row, column));
        const QPoint centre(list()->columnViewportPosition(column) +
                                list()->columnWidth(column) / 2,
                            list()->rowViewportPosition(row) + list()->rowHeight(row) / 2);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        flushEvents();
    }
};

// A GUI test case: settings in a folder of its own (XDG_CONFIG_HOME, set before any window
// reads them), and a fresh profile name for each window, so that no window sees what
// another saved.
class ProfiledTest : public QObject
{
public:
    explicit ProfiledTest(const char* prefix) : m_prefix(QString::fromLatin1(prefix))
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Recovery copies too stay with the test.
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
    }
    // The folders go with the test: the environment no longer names them.
    ~ProfiledTest() override
    {
        restoreVariable("XDG_CONFIG_HOME", m_configBefore);
        restoreVariable("XDG_STATE_HOME", m_stateBefore);
    }
    ProfiledTest(const ProfiledTest&) = delete;
    ProfiledTest& operator=(const ProfiledTest&) = delete;

protected:
    QString profile() { return QStringLiteral("%1-%2").arg(m_prefix).arg(++m_profiles); }
    // The name profile() gave last.
    QString lastProfile() const { return QStringLiteral("%1-%2").arg(m_prefix).arg(m_profiles); }

private:
    static void restoreVariable(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // What the environment named before this test, declared first so it is read first.
    QByteArray m_configBefore = qgetenv("XDG_CONFIG_HOME");
    QByteArray m_stateBefore = qgetenv("XDG_STATE_HOME");
    QTemporaryDir m_config;
    QTemporaryDir m_state;
    QString m_prefix;
    int m_profiles = 0;
};

} // namespace tessarom::test
