// SPDX-License-Identifier: MIT
#include "app/profilestore.h"
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "lcd/screentable.h"
#include "pictures/picturebuffers.h"
#include "project/parameterfile.h"
#include "project/projectlocation.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/lcd/csetting.h"
#include "ui/namelookup.h"
#include "ui/qtuiprompter.h"
#include "ui/uiprompter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

namespace tessarom {

namespace {
constexpr const char* kLookupHost = "www.example.com";
constexpr int kLookupTimeoutMs = 1000;
} // namespace

void CTESSAROMDlg::OnInitDialog()
{
    UpdateData(false);
    m_msgMode = 0;
    m_showLcdButton->setEnabled(false);
    const QString appName = m_options.applicationName.isEmpty()
                                ? QCoreApplication::applicationName()
                                : m_options.applicationName;
    m_profile = std::make_unique<ProfileStore>(appName);
    ResolveRootDirectory();
    LoadParameterFile();
    CreateCellEditors();
    ShowIconView();
    ResetListRows(1);
    m_currentNumber = 1;
    SetRecordListRow(0);
    if (m_options.nameLookup)
        StartupNameLookup(kLookupHost, kLookupTimeoutMs);
    m_lcdType = m_profile->readLcdTypeAtStartup();
    CreateLcdWindow();
    StartDeviceLink();
}

void CTESSAROMDlg::ResolveRootDirectory()
{
    const QString exeDir = m_options.executableDir.isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : m_options.executableDir;
    const ProjectLocation location = ResolveProjectLocation(exeDir);
    if (!m_options.rootDir.isEmpty())
        m_rootDir = m_options.rootDir; // this run only, never written
    else
        m_rootDir = ResolveRootDir(*m_profile, location.defaultRootDir);
    m_rootEdit->setText(m_rootDir);
    m_paramPath = m_options.projectPath.isEmpty() ? location.paramPath : m_options.projectPath;
    if (m_options.projectPath.isEmpty() && !location.logNote.isEmpty())
        AppendLog(location.logNote.toUtf8());
}

void CTESSAROMDlg::LoadParameterFile()
{
    m_paramFile = std::make_unique<ParameterFile>(*m_prompter, &m_log);
    m_paramFile->LoadParameterFile(m_paramPath, m_paramImage);
}

bool CTESSAROMDlg::SaveParameterFile()
{
    return m_paramFile && m_paramFile->SaveParameterFile(m_paramImage);
}

void CTESSAROMDlg::StartDeviceLink()
{
    std::unique_ptr<HidBackend> backend =
        m_options.hidBackend ? std::move(m_options.hidBackend) : CreateHidrawBackend();
    m_device = std::make_unique<DeviceLink>(std::move(backend), m_prompter, &m_log);
    m_notifier = m_options.deviceEvents ? CreateUdevNotifier() : std::make_unique<DeviceNotifier>();
    connect(m_notifier.get(), &DeviceNotifier::deviceChange, this, &CTESSAROMDlg::OnDeviceChange);
    m_device->openSequence(this);
}

void CTESSAROMDlg::OnDeviceChange(int eventType, const QString& interfacePath)
{
    // A GET BIN pass paints its progress with the event loop running; device changes wait.
    if (m_building) {
        m_pendingDeviceChanges.append({eventType, interfacePath});
        return;
    }
    if (m_device)
        m_device->handleDeviceChange(eventType, interfacePath);
}

void CTESSAROMDlg::ResetPictureContext()
{
    CImageViewr* surface = lcdSurface();
    LcdViewState& view = surface ? surface->m_view : m_detachedView;
    RepaintSink* sink = surface;
    m_pictureContext.emplace(PictureContext{PictureBuffers::shared(), view, FlashImage::shared(),
                                            m_pass, sink, m_prompter, stdout});
}

void CTESSAROMDlg::CreateLcdWindow()
{
    if (m_lcdDialog)
        return;
    m_lcdDialog = new CIMageDialog(m_lcdType, PictureBuffers::shared(), this, this);
    m_lcdDialog->hide();
    ResetPictureContext();
}

void CTESSAROMDlg::DestroyLcdWindow()
{
    CIMageDialog* dialog = m_lcdDialog;
    m_lcdDialog = nullptr;
    ResetPictureContext();
    delete dialog;
}

void CTESSAROMDlg::OnScreenSet()
{
    CSETTING settings(this);
    settings.m_selectedIndex = m_lcdType;
    settings.OnInitDialog();
    if (prompter().execDialog(settings) != QDialog::Accepted)
        return;
    // An edit field naming no resolution gives no index: nothing changes.
    const int type = settings.m_selectedIndex;
    if (!IsValidLcdType(type))
        return;
    m_lcdType = type;
    m_profile->writeLcdType(type);
    AppendLog(QByteArray("set Pixel resolution to:") + ScreenLabel(type).toUtf8() + '\n');
    DestroyLcdWindow();
    CreateLcdWindow();
}

void CTESSAROMDlg::closeEvent(QCloseEvent* e)
{
    if (!SaveParameterFile() &&
        !prompter().question(
            QStringLiteral("The project could not be saved. Close without saving?"),
            QStringLiteral("TESSAROM"))) {
        e->ignore();
        return;
    }
    e->accept();
    QDialog::done(QDialog::Rejected);
}

CTESSAROMDlg::~CTESSAROMDlg()
{
    // The controls die after this object's members: their last signals must not reach it.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    qDeleteAll(m_deferredMessages);
    DestroyLcdWindow();
    m_notifier.reset();
    // The reader thread must end before the link goes away.
    m_device.reset();
}

} // namespace tessarom
