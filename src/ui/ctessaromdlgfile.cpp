// SPDX-License-Identifier: MIT
// The File menu: projects opened, made, saved under another name and loaded again from the
// window; the recovery question at start-up; Rename.
#include "app/profilestore.h"
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"
#include "ui/previewwidget.h"
#include "ui/uiprompter.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessarom {

namespace {

const QString kCaption = QStringLiteral("TESSAROM");
// Two filters joined by ";;", the separator Qt's file dialogs split on. Open, New and Save As all
// pass this string.
const QString kProjectFilter = QStringLiteral("TESSAROM project (*.pa);;All files (*)");

// Adds one command to a menu, which owns the returned action; callers only connect it. With the
// default empty key sequence the command has no shortcut.
QAction* fileCommand(QMenu* menu, const QString& text, const char* objectName,
                     const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace

// Needs m_menuBar to exist already. The Open Recent entries are not made here: fillRecentMenu
// builds them when the submenu is about to show, and again after a project is opened.
void CTESSAROMDlg::buildFileMenu()
{
    m_fileMenu = m_menuBar->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QMenu* file = m_fileMenu;
    connect(fileCommand(file, QStringLiteral("&New..."), "newProjectCommand"), &QAction::triggered,
            this, &CTESSAROMDlg::onNewProject);
    connect(fileCommand(file, QStringLiteral("&Open..."), "openCommand", QKeySequence::Open),
            &QAction::triggered, this, [this] { onOpenProject(); });
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &CTESSAROMDlg::fillRecentMenu);
    file->addSeparator();
    QAction* save = fileCommand(file, QStringLiteral("&Save"), "saveCommand", QKeySequence::Save);
    connect(save, &QAction::triggered, this, &CTESSAROMDlg::onSave);
    connect(fileCommand(file, QStringLiteral("Save &As..."), "saveAsCommand",
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, &CTESSAROMDlg::onSaveAs);
    connect(fileCommand(file, QStringLiteral("Re&load"), "reloadCommand"), &QAction::triggered,
            this, [this] {
                // An open cell editor is ended before the document reloads, so that none stays
                // open over a record that is being replaced.
                endCellEditors();
                m_session->document().reload();
            });
    file->addSeparator();
    // As the close box: the project is saved first.
    connect(fileCommand(file, QStringLiteral("&Close"), "closeCommand",
                        QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &QWidget::close);
}

// Rebuilds the submenu from the profile's list. Without a profile it stays empty.
void CTESSAROMDlg::fillRecentMenu()
{
    m_recentMenu->clear();
    if (!m_session->hasProfile())
        return;
    const QStringList paths = m_session->profile().recentProjects();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        // The digit after "&" is the entry's mnemonic: the first path, i = 0, reads "&1 path" and
        // answers to the key 1.
        QAction* action = m_recentMenu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        action->setObjectName(QStringLiteral("recentProject%1").arg(i + 1));
        // The path is captured by copy, because the list it comes from is gone by the time the
        // entry is chosen.
        connect(action, &QAction::triggered, this, [this, path] { switchProject(path); });
    }
    // A disabled submenu cannot be opened, so aboutToShow alone would not enable it again. The
    // call in projectOpened does that once there is a project to list.
    m_recentMenu->setEnabled(!paths.isEmpty());
}

void CTESSAROMDlg::onSave()
{
    endCellEditors(); // what is typed into an open cell is saved too
    // Any outcome but Failed counts as done here, while settleUnsavedChanges goes on only after
    // Saved.
    if (m_session->document().save() != ProjectDocument::SaveOutcome::Failed)
        return;
    // A folder that cannot take the save, or a project another window holds: elsewhere.
    if (prompter().confirm(QStringLiteral("%1 was not saved. Save the project under another "
                                          "name?")
                               .arg(QDir::toNativeSeparators(m_session->document().path())),
                           kCaption, QStringLiteral("Save As...")))
        onSaveAs();
}

void CTESSAROMDlg::onSaveAs()
{
    endCellEditors();
    // The dialog call takes a filter index, but the one it hands back is not read: the path is
    // used as chosen.
    int type = 1;
    const QString path = prompter().getSaveFileName(
        kProjectFilter, QFileInfo(m_session->document().path()).path(), &type);
    if (path.isEmpty())
        return;
    // After a save under the new name the title and the recent list must follow, so the window is
    // refreshed as for an opened project. On any other outcome it stays as it is.
    if (m_session->saveAs(path) == ProjectDocument::SaveOutcome::Saved)
        projectOpened();
}

// Editors are ended before modified() is read, so that text still being typed counts as a change.
// True means that the caller may replace the project.
bool CTESSAROMDlg::settleUnsavedChanges()
{
    endCellEditors();
    if (!m_session->document().modified())
        return true;
    const int answer = prompter().choose(
        QStringLiteral("Save the changes to %1 first?")
            .arg(QDir::toNativeSeparators(m_session->document().path())),
        kCaption, {QStringLiteral("Save"), QStringLiteral("Discard"), QStringLiteral("Cancel")});
    // A save that does not succeed returns false, which keeps the present project open with its
    // changes.
    if (answer == 0)
        return m_session->document().save() == ProjectDocument::SaveOutcome::Saved;
    // Answer 1 is Discard. Cancel, or any other value, stops the switch.
    return answer == 1;
}

// Shared by Open and the recent entries. The order matters: unsaved changes are settled while the
// old project is still loaded, projectOpened then sets the list row that showOpenedRecord reads,
// and recovery is offered last, over a window that already shows the new project.
void CTESSAROMDlg::switchProject(const QString& path)
{
    if (path.isEmpty() || !settleUnsavedChanges())
        return;
    // A false result ends the switch only if the document is not at the requested path. If it is,
    // the window is still brought into line with it.
    if (!m_session->openProject(path) &&
        m_session->document().path() != QFileInfo(path).absoluteFilePath())
        return;
    projectOpened();
    showOpenedRecord();
    offerRecovery();
}

void CTESSAROMDlg::onOpenProject()
{
    const QString path = prompter().getOpenFileName(
        kProjectFilter, QFileInfo(m_session->document().path()).path(), QString());
    switchProject(path);
}

// Settles unsaved changes before asking for a name, whereas Open asks for the file first and
// leaves the question to switchProject.
void CTESSAROMDlg::onNewProject()
{
    if (!settleUnsavedChanges())
        return;
    int type = 1;
    QString path = prompter().getSaveFileName(
        kProjectFilter, QFileInfo(m_session->document().path()).path(), &type);
    if (path.isEmpty())
        return;
    // The suffix is added before the check for an existing file, so the check sees the final name:
    // "board" is tested as "board.pa", while "board.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pa");
    // A new project never takes the place of a file that is there already.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        // A broken symbolic link ends here too: exists() follows the link and reports false, but
        // isSymLink() still sees it.
        prompter().message(QStringLiteral("%1 exists already: open it with Open..., or choose "
                                          "another name for the new project.")
                               .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (m_session->openProject(path)) {
        projectOpened();
        showOpenedRecord();
    }
}

void CTESSAROMDlg::projectOpened()
{
    {
        // The box is set to match the session's mode. With its signals blocked, this does not run
        // the mode switch as a click would.
        const QSignalBlocker block(m_msgModeCheck);
        m_msgModeCheck->setChecked(m_session->cursor().mode() == kMessageMode);
    }
    if (m_session->cursor().mode() == kMessageMode)
        ShowMessageView();
    else
        ShowIconView();
    FillRecordList();
    // Record numbers start at 1 and rows at 0, so record 3 selects row 2, and number 0 gives -1,
    // no row.
    setRecordListRow(m_session->cursor().number() - 1);
    // Nothing of the other project's is left in view.
    m_preview->ShowPreview(QString());
    updateTitle();
    // Noted before the menu is refilled, so that the refill reads a list that has been brought up
    // to date.
    m_session->noteRecentProject();
    fillRecentMenu();
}

// Call after projectOpened, which sets the row tested here.
void CTESSAROMDlg::showOpenedRecord()
{
    // The LCD, its readout and the device show the new project's record as a selection of
    // it would; with none, an empty frame.
    if (selectedRecordIndex() >= 0) {
        OnSelChangeRecordList();
        return;
    }
    // No redraw is asked for, since showNoRecord follows at once.
    stopPlayback(false);
    m_showLcdButton->setEnabled(false);
    m_session->showNoRecord();
}

void CTESSAROMDlg::offerRecovery()
{
    // Goes through the copies one by one. A restore that fails moves on to the next copy, and that
    // copy is neither discarded nor put off.
    for (const RecoveryFile::Pending& copy : m_session->document().pendingRecoveries()) {
        // Both values go into one arg() call, so a "%2" inside the path is not taken for the
        // time's place.
        const int answer = prompter().choose(
            QStringLiteral("Unsaved changes to %1 from %2 were recovered. Restore them?")
                .arg(QDir::toNativeSeparators(m_session->document().path()),
                     QLocale().toString(copy.time, QLocale::ShortFormat)),
            kCaption,
            {QStringLiteral("Restore"), QStringLiteral("Discard"), QStringLiteral("Later")});
        if (answer == 0) {
            if (m_session->document().restoreRecovery(copy.path)) {
                // The restore showed the record as a selection does.
                m_showLcdButton->setEnabled(selectedRecordIndex() >= 0);
                return; // one restore: a further copy would only replace it
            }
        } else if (answer == 1) {
            m_session->document().discardRecovery(copy.path);
        } else {
            // Later, and any answer other than the first two, ends up here.
            m_session->document().putOffRecovery(copy.path);
        }
    }
}

void CTESSAROMDlg::onRename()
{
    // Ending the editors first stores typed text, so the description offered below is the current
    // one.
    endCellEditors();
    if (!m_session->cursor().canRenameRecord())
        return;
    const bool icons = m_session->cursor().mode() == kIconMode;
    // Kept from before the dialog, for its label and for the row selected afterwards.
    const int number = m_session->cursor().number();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("renameDialog"));
    dialog.setWindowTitle(QStringLiteral("Rename"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(icons ? QStringLiteral("Description of icon %1:").arg(number)
                                       : QStringLiteral("Description of message %1:").arg(number),
                                 &dialog));
    auto* edit = new QLineEdit(m_session->cursor().currentDescription(), &dialog);
    edit->setObjectName(QStringLiteral("renameEdit"));
    // Qt cuts a longer text to the limit at this call and drops the selection when it does, so
    // selectAll has to come after it.
    edit->setMaxLength(editing::kMaxDescriptionLength);
    edit->selectAll();
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (prompter().execDialog(dialog) != QDialog::Accepted)
        return;
    // An unchanged text leaves the project untouched.
    if (edit->text() == m_session->cursor().currentDescription())
        return;
    // Puts the selection back on the renamed record without running the selection operation: icon
    // 5 is row 4.
    if (m_session->renameRecord(edit->text()))
        setRecordListRow(number - 1);
}

} // namespace tessarom
