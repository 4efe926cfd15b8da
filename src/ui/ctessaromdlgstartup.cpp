// SPDX-License-Identifier: MIT
#include "app/profilestore.h"
#include "lcd/screentable.h"
#include "session/editorsession.h"
#include "ui/celltexteditor.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/lcd/csetting.h"
#include "ui/namelookup.h"
#include "ui/qtuiprompter.h"
#include "ui/recordview.h"
#include "ui/uiprompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <cstdio>

namespace tessarom {

namespace {
constexpr const char* kLookupHost = "www.example.com";
constexpr int kLookupTimeoutMs = 1000;
} // namespace

void CTESSAROMDlg::OnInitDialog()
{
    m_showLcdButton->setEnabled(false);
    const QString appName = m_options.applicationName.isEmpty()
                                ? QCoreApplication::applicationName()
                                : m_options.applicationName;
    m_session->openProfile(appName);
    const QString exeDir = m_options.executableDir.isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : m_options.executableDir;
    m_session->resolveRootDirectory(exeDir, m_options.rootDir, m_options.projectPath);
    m_session->LoadParameterFile();
    // The user kept a file that is not a project: nothing opens, the program ends.
    if (m_session->document().openRefused())
        return;
    updateTitle();
    createCellEditors();
    ShowIconView();
    m_session->startAtFirstRecord();
    setRecordListRow(0);
    if (m_options.nameLookup)
        startupNameLookup(kLookupHost, kLookupTimeoutMs);
    m_lcdType = m_session->readLcdTypeAtStartup();
    CreateLcdWindow();
    m_session->startDeviceLink(std::move(m_options.hidBackend), m_options.deviceEvents, this);
    // Which project this window edits, after the device's line.
    AppendLog(QStringLiteral("project file %1, root directory %2\r\n")
                  .arg(QDir::toNativeSeparators(m_session->document().path()),
                       QDir::toNativeSeparators(m_session->document().rootDir()))
                  .toUtf8());
    m_session->noteRecentProject();
    fillRecentMenu();
    watchShownPictures();
    // Asked once the window is on the screen, so the question stands over it.
    m_recoveryDue = true;
}

void CTESSAROMDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_recoveryDue)
        return;
    m_recoveryDue = false;
    // From the event loop: the window is mapped and painted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_ending)
                return;
            if (!isVisible()) {
                m_recoveryDue = true; // hidden again meanwhile: asked at the next show
                return;
            }
            offerRecovery();
        },
        Qt::QueuedConnection);
}

CImageViewr* CTESSAROMDlg::lcdSurface() const
{
    return m_lcdDialog ? m_lcdDialog->viewer() : nullptr;
}

void CTESSAROMDlg::CreateLcdWindow()
{
    if (m_lcdDialog)
        return;
    m_session->resetView();
    const LcdFrame frame = m_session->lcdFrame();
    m_lcdDialog = new CIMageDialog(m_lcdType, frame.buffers, frame.view, this, this);
    m_lcdDialog->hide();
    shareShortcuts(m_lcdDialog); // Save, Undo, GET BIN... from the LCD window too
    m_lcdDialog->setDeviceColours(m_session->profile().deviceColoursSetting());
    connect(m_lcdDialog, &CIMageDialog::deviceColoursToggled, this,
            [this](bool on) { m_session->setDeviceColours(on); });
    connectLcdPlayback();
    m_session->setRepaintSink(m_lcdDialog->viewer());
}

void CTESSAROMDlg::destroyLcdWindow()
{
    stopPlayback(false);
    CIMageDialog* dialog = m_lcdDialog;
    m_lcdDialog = nullptr;
    m_session->setRepaintSink(nullptr);
    delete dialog;
}

void CTESSAROMDlg::onScreenSet()
{
    CSETTING settings(this);
    settings.setSelectedIndex(m_lcdType);
    settings.OnInitDialog();
    if (prompter().execDialog(settings) != QDialog::Accepted)
        return;
    // An edit field naming no resolution gives no index: nothing changes.
    const int type = settings.selectedIndex();
    if (!isValidLcdType(type))
        return;
    m_lcdType = type;
    m_session->setLcdType(type);
    AppendLog(QByteArray("set Pixel resolution to:") + screenLabel(type).toUtf8() + '\n');
    destroyLcdWindow();
    CreateLcdWindow();
    // The new window starts with the idle frame: show the selected record on it again.
    if (selectedRecordIndex() >= 0)
        OnSelChangeRecordList();
}

void CTESSAROMDlg::closeEvent(QCloseEvent* e)
{
    if (m_ending) {
        e->accept();
        QDialog::done(QDialog::Rejected);
        return;
    }
    // What the user typed into an open cell is part of what is saved.
    endCellEditors();
    switch (m_session->document().saveBeforeClose()) {
    case ProjectDocument::SaveOutcome::Saved:
    case ProjectDocument::SaveOutcome::Unchanged:
        break;
    case ProjectDocument::SaveOutcome::Declined: // the other program's file stays, and so do we
        e->ignore();
        return;
    case ProjectDocument::SaveOutcome::Failed:
        if (!prompter().question(
                QStringLiteral("The project could not be saved. Close without saving?"),
                QStringLiteral("TESSAROM"))) {
            e->ignore();
            return;
        }
        break;
    }
    m_session->document().closedCleanly();
    e->accept();
    QDialog::done(QDialog::Rejected);
}

void CTESSAROMDlg::closeWhenIdle()
{
    // The pass ends first: its output must not be cut short.
    if (m_session->builds().building()) {
        QTimer::singleShot(100, this, &CTESSAROMDlg::closeWhenIdle);
        return;
    }
    close();
}

void CTESSAROMDlg::endOnTermination()
{
    if (m_session->builds().building()) {
        QTimer::singleShot(100, this, &CTESSAROMDlg::endOnTermination);
        return;
    }
    if (m_ending)
        return;
    m_ending = true;
    endCellEditors();
    m_session->document().saveWithoutAsking();
    // A question on the screen returns its default answer: its modal loop must not keep the
    // process waiting for a user who is gone.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog != this && dialog->isVisible())
            dialog->reject();
    }
    // The window's end is the application's (finished, then quit): every event loop ends
    // then, and one started from there on returns at once.
    close();
}

CTESSAROMDlg::~CTESSAROMDlg()
{
    // An open cell editor must not write into the cells when it loses the focus below.
    if (m_list)
        qDeleteAll(m_list->findChildren<CellTextEditor*>());
    // The controls die after this object's members: their last signals must not reach it.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    qDeleteAll(m_deferredMessages);
    destroyLcdWindow();
    // A session of the application's outlives the window: it must not post to it.
    m_ownSession.reset();
}

} // namespace tessarom
