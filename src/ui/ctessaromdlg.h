// SPDX-License-Identifier: MIT
#pragma once

#include "app/logmodel.h"
#include "device/hidbackend.h"
#include "flash/flashimage.h"
#include "flash/loadpicture.h"
#include "flash/selection.h"
#include "pictures/lcdviewstate.h"
#include "project/parameterimage.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTableWidget;

namespace tessarom {

class CIMageDialog;
class CImageViewr;
class CListCtrlButton;
class CListCtrlEdit;
class DeviceLink;
class DeviceNotifier;
class FlashBuild;
class ParameterFile;
class PreviewWidget;
class ProfileStore;
class QtUiPrompter;
class RecordListEditor;
class UiPrompter;

// What the application (or a test) hands the main window before its start-up runs.
struct MainWindowOptions
{
    QString projectPath;     // --project FILE; empty: the project location rule
    QString rootDir;         // --root DIR for this run (never written); empty: ROOTDIR / default
    QString applicationName; // profile store name; empty: QCoreApplication::applicationName()
    QString executableDir;   // empty: QCoreApplication::applicationDirPath()
    UiPrompter* prompter = nullptr;         // null: real message boxes and file dialogs
    std::unique_ptr<HidBackend> hidBackend; // null: the hidraw backend
    bool deviceEvents = true;               // watch udev for arrivals and removals
    bool nameLookup = true;                 // the start-up name lookup
};

// The main window, dialog 102: record list, list view, virtual LCD, log and commands.
// The constructor builds the controls and runs the start-up sequence (OnInitDialog).
class CTESSAROMDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTESSAROMDlg(MainWindowOptions options = {}, QWidget* parent = nullptr);
    ~CTESSAROMDlg() override;

    // Commands of the window itself.
    void OnShowLcd();
    void OnSelChangeRecordList();
    void OnMsgMode();
    void OnSync();
    void OnGetBin();
    void BuildFlashImage();
    void OnScreenSet();
    void OnAbout();

    // Record list and list view.
    void FillRecordList();
    void ShowIconView();
    void ShowMessageView();
    void OnClickList(const QPoint& viewportPos);
    void OnDblClkList(const QPoint& viewportPos);
    void OnKeyDownList(int key);
    void OnItemChangedList();

    // Virtual LCD window: created once, hidden; destroyed on a change of screen type.
    void CreateLcdWindow();
    void DestroyLcdWindow();

    // Appends UTF-8 text to the log pane and scrolls it to the end.
    void AppendLog(const QByteArray& utf8);
    // Writes m_paramImage to m_paramPath; shows the message on failure.
    bool SaveParameterFile();
    // true: the check boxes into m_msgMode and m_sync; false: the members into the boxes.
    void UpdateData(bool saveAndValidate);

    // Defined in ctessaromdlgediting.cpp (in-place editors, record editing, root folder).
    void CreateCellEditors();
    void OnNewRecord();
    void AddIconRecord();
    void AddMessageRecord();
    void OnDeleteRecord();
    int OnCellEdited(qintptr wParam, qintptr lParam);
    int OnPictureChosen(qintptr wParam, qintptr lParam);
    void OnBrowseRootDir();

    QTableWidget* listView() const { return m_list; }
    QListWidget* recordList() const { return m_recordList; }
    UiPrompter& prompter() { return *m_prompter; }
    LogModel& log() { return m_log; }
    ParameterImage& paramImage() { return m_paramImage; }
    CImageViewr* lcdSurface() const; // null without an LCD window
    CIMageDialog* lcdDialog() const { return m_lcdDialog; }
    PictureContext& pictureContext() { return *m_pictureContext; }
    PictureDescriptor& descriptor() { return m_descriptor; }
    DeviceLink* deviceLink() const { return m_device.get(); }
    DeviceNotifier* deviceNotifier() const { return m_notifier.get(); }
    ProfileStore& profile() { return *m_profile; }

    // Members the commands, the editors and the tests share (a dialog's data members).
    ParameterImage m_paramImage;
    QString m_paramPath;
    QString m_rootDir;
    int m_msgMode = 0;
    int m_sync = 0;
    std::uint16_t m_currentNumber = 0;
    int m_recordCount = 0;
    QString m_scratch;
    int m_lcdType = 11;
    CIMageDialog* m_lcdDialog = nullptr;
    PictureDescriptor m_descriptor;
    IconSelection m_lastIconSelection; // what the last icon-mode selection did
    int m_progressAfterMs = 500;       // a GET BIN pass longer than this shows its progress

    // In-place editors (created by CreateCellEditors), the record editor dialog and the
    // preview (the preview is built with the controls; the editors by CreateCellEditors).
    CListCtrlEdit* m_textEditor = nullptr;
    CListCtrlButton* m_fileButton = nullptr;
    RecordListEditor* m_recordEditor = nullptr;
    PreviewWidget* m_preview = nullptr;
    int m_clickRow = 0;
    int m_clickColumn = 0;
    int m_prevClickRow = 0;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public slots:
    // Enter and Escape do not end the window; it ends through its close command only.
    void accept() override;
    void reject() override;

private:
    void BuildControls();
    QWidget* BuildPreviewArea();
    QWidget* BuildRootRow();
    QWidget* BuildRecordArea();
    QWidget* BuildButtonColumn();
    QWidget* BuildListView();
    QWidget* BuildLogPane();
    void BuildAboutCommand();
    void ConnectControls();

    void OnInitDialog();
    void ResolveRootDirectory();
    void LoadParameterFile();
    void StartDeviceLink();

    void SelectIconRecord(int n);
    void SelectMessageRecord(int m);
    void FillMessageRows(int m);
    void SetCell(int row, int column, const QString& text);
    void ResetListRows(int rows);
    void ShowPreviewPath(const QString& path);
    void SetRecordListRow(int row); // selects without running the selection operation
    int SelectedRecordIndex() const;
    void ResetPictureContext();
    void OnRecordListSelectionChanged();
    void OnRecordListClicked();
    void OnDeviceChange(int eventType, const QString& interfacePath);

    bool RunBuildDialogs(QString* path);
    void RunBuildPass(FlashBuild& build);
    void ShowBuildProgress(std::unique_ptr<QProgressDialog>& progress, qint64 elapsedMs, int done,
                           int total);
    void ReplayDeferred();
    void ReportNotStored(const FlashBuild& build);
    void WriteBuildOutput(const FlashBuild& build, const QString& path);

    MainWindowOptions m_options;
    std::unique_ptr<QtUiPrompter> m_ownPrompter;
    UiPrompter* m_prompter = nullptr;
    std::unique_ptr<ProfileStore> m_profile;
    std::unique_ptr<ParameterFile> m_paramFile;
    LogModel m_log;
    BuildPassState m_pass;
    LcdViewState m_detachedView; // stands in while no LCD surface exists
    std::optional<PictureContext> m_pictureContext;
    std::unique_ptr<DeviceLink> m_device;
    std::unique_ptr<DeviceNotifier> m_notifier;

    QTableWidget* m_list = nullptr;
    QListWidget* m_recordList = nullptr;
    QPlainTextEdit* m_logPane = nullptr;
    QLineEdit* m_rootEdit = nullptr;
    QPushButton* m_showLcdButton = nullptr;
    QPushButton* m_getBinButton = nullptr;
    QPushButton* m_screenSetButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_browseButton = nullptr;
    QCheckBox* m_msgModeCheck = nullptr;
    QCheckBox* m_syncCheck = nullptr;

    bool m_building = false; // a GET BIN pass runs: device changes wait
    bool m_rowChangedByPress = false;
    QList<QPair<int, QString>> m_pendingDeviceChanges;
    QList<QEvent*> m_deferredMessages; // editor messages that arrived during a pass
};

} // namespace tessarom
