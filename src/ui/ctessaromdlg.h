// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class QAction;
class QCheckBox;
class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTimer;

namespace tessarom {

class CIMageDialog;
class CImageViewr;
class CellTextDelegate;
class FlashMapWindow;
class EditorSession;
class IconRowModel;
class MessagePlayer;
class MessageRowsModel;
class PictureFileDelegate;
class PictureWatcher;
class PreviewWidget;
class QtUiPrompter;
class RecordListEditor;
class RecordThumbnails;
class RecordView;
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
    bool thumbnails = true;                 // pictures before the icon list's entries
    EditorSession* session = nullptr;       // the open project; null: the window makes one
};

// The main window, dialog 102: record list, list view, virtual LCD, log and commands. It
// wires the widgets to the editor session, which holds the project and does the work.
// The constructor builds the controls and runs the start-up sequence (OnInitDialog).
class CTESSAROMDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTESSAROMDlg(MainWindowOptions options = {}, QWidget* parent = nullptr);
    ~CTESSAROMDlg() override;

    EditorSession& session() { return *m_session; }
    UiPrompter& prompter() { return *m_prompter; }
    RecordView* listView() const { return m_list; }
    QListWidget* recordList() const { return m_recordList; }
    RecordThumbnails* thumbnails() const { return m_thumbnails; }
    // Watches the pictures in view for changes made on disk.
    PictureWatcher* pictureWatcher() const { return m_pictureWatcher; }
    CIMageDialog* lcdDialog() const { return m_lcdDialog; }
    MessagePlayer* messagePlayer() const { return m_player; }
    CImageViewr* lcdSurface() const; // null without an LCD window
    int lcdType() const { return m_lcdType; }
    // The "Flash map" window of the last build; null until its button was pressed.
    FlashMapWindow* flashMapWindow() const { return m_flashMap; }
    // A GET BIN pass longer than this shows its progress.
    void setProgressDelay(int ms) { m_progressAfterMs = ms; }

    // The menu bar: File (Save, Close), Edit, Commands, Help; further menus go before Help.
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* fileMenu() const { return m_fileMenu; }

    void OnShowLcd();
    // "Play messages": messages 1 to N on the LCD in turn, each for its timer, until
    // Escape, a selection, a mode switch or the command again; then the selection again.
    void onPlayMessages();
    // Appends UTF-8 text to the log pane and scrolls it to the end.
    void AppendLog(const QByteArray& utf8);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public slots:
    // Closes as the close box does, once a GET BIN pass has ended.
    void closeWhenIdle();
    // The process is told to end (SIGTERM and the like), maybe while a question is on the
    // screen: once a GET BIN pass has ended, saves what can be saved without asking, leaves
    // every open dialog and ends the application; nothing waits for an answer.
    void endOnTermination();
    // The Reload button of the bar that tells of a change made elsewhere.
    void onReload();
    // Enter and Escape do not end the window; it ends through its close command only.
    void accept() override;
    void reject() override;

private:
    void buildControls();
    QWidget* buildChangedElsewhereBar();
    void showChangedElsewhere(bool shown);
    QWidget* buildPreviewArea();
    QWidget* buildRootRow();
    QWidget* buildRecordArea();
    QWidget* buildButtonColumn();
    QWidget* buildListView();
    QWidget* buildLogPane();
    void buildMenus();
    void buildFileMenu();
    void buildEditMenu();
    void fitColumns();
    // A drag or drop of picture files over the record list (onList) or the field table.
    bool onPictureDrag(bool onList, QDropEvent* event);
    QStringList iconChoices() const;
    QMenu* buildCommandMenu();
    // The menus' shortcuts also work while `window`, the tool's other window, is active,
    // unless the window has a key of its own for them.
    void shareShortcuts(QWidget* window);
    void addToolTips();
    void updateTitle();
    void onPlaceRestored(int mode, int number);
    void connectControls();
    void connectSession();

    void OnInitDialog();
    void createCellEditors();
    void CreateLcdWindow();
    void destroyLcdWindow();

    // Commands of the window and the list handlers.
    void OnSelChangeRecordList();
    void leaveRecord();
    void showRecordFromTop();
    void OnMsgMode();
    void OnSync();
    void BuildFlashImage();
    void onScreenSet();
    void connectPlayback();
    void connectLcdPlayback();
    void stopPlayback(bool redraw);
    void onAbout();
    // The File menu and Rename.
    void fillRecentMenu();
    void onSave();
    void onSaveAs();
    void onNewProject();
    void onOpenProject();
    // Asks about unsaved changes before another project: Save, Discard or Cancel (false).
    bool settleUnsavedChanges();
    void switchProject(const QString& path);
    // The window shows the project the session has just opened.
    void projectOpened();
    // The record the new project starts at is shown on the LCD.
    void showOpenedRecord();
    // Copies of unsaved changes left by a run that ended without closing: Restore, Discard,
    // Later.
    void offerRecovery();
    void onRename();
    // The pictures in view are watched for changes made on disk by other programs.
    void watchShownPictures();
    // The watch follows what is in view once the current burst of changes is over (a set of
    // pictures the same as before costs nothing).
    void followShownPictures();
    void updateWatchedPictures();
    void onPictureFileChanged(const QString& path);
    void OnNewRecord();
    void OnDeleteRecord();
    void OnBrowseRootDir();
    void OnPictureChosen(qintptr wParam);
    // A text cell editor closed: the cells are applied and the opening ends as one step.
    void onCellEditorClosed(bool keep);
    // Open text editors end as if they lost the focus.
    void endCellEditors();
    void FillRecordList();
    void ShowIconView();
    void ShowMessageView();
    void OnClickList(const QPoint& viewportPos);
    void OnDblClkList(const QPoint& viewportPos);
    void OnKeyDownList(int key);
    // F2, Enter or Space on the list view's current cell: its editor, or the picture dialog.
    bool onKeyOpenCell(const QKeyEvent& key);

    void hideFileButton();
    void setRecordListRow(int row); // selects without running the selection operation
    int selectedRecordIndex() const;
    void onRecordListSelectionChanged();
    void onRecordListClicked();

    bool runBuildDialogs(QString* path);
    void showBuildProgress(std::unique_ptr<QProgressDialog>& progress, qint64 elapsedMs, int done,
                           int total);
    void replayDeferred();
    void showFlashMap();
    // A double-click in the flash map's table: icon mode, then the icon's entry selected.
    void selectIconFromMap(int number);

    MainWindowOptions m_options;
    std::unique_ptr<QtUiPrompter> m_ownPrompter;
    UiPrompter* m_prompter = nullptr;
    std::unique_ptr<EditorSession> m_ownSession;
    EditorSession* m_session = nullptr;
    int m_lcdType = 11;
    CIMageDialog* m_lcdDialog = nullptr;
    MessagePlayer* m_player = nullptr;
    bool m_redrawAfterPlayback = false;
    FlashMapWindow* m_flashMap = nullptr;
    int m_progressAfterMs = 500;

    IconRowModel* m_iconModel = nullptr;
    MessageRowsModel* m_messageModel = nullptr;
    CellTextDelegate* m_textDelegate = nullptr;
    PictureFileDelegate* m_pictureDelegate = nullptr;
    RecordListEditor* m_recordEditor = nullptr;
    PreviewWidget* m_preview = nullptr;
    RecordView* m_list = nullptr;
    QListWidget* m_recordList = nullptr;
    RecordThumbnails* m_thumbnails = nullptr;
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
    QString m_lastOutputDir; // where GET BIN's save dialog opens next
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    PictureWatcher* m_pictureWatcher = nullptr;
    QTimer* m_watchUpdate = nullptr;
    QWidget* m_changedBar = nullptr; // "changed by another program", with Reload
    bool m_ending = false;           // told to end: the close asks nothing
    bool m_recoveryDue = false;      // the recovery question waits for the window's show
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;

    bool m_rowChangedByPress = false;
    QList<QEvent*> m_deferredMessages; // editor messages that arrived during a pass
};

} // namespace tessarom
