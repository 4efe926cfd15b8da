// SPDX-License-Identifier: MIT
#include "ui/ctessaromdlg.h"

#include "app/postedmessage.h"
#include "flash/selection.h"
#include "session/editorsession.h"
#include "ui/caboutdlg.h"
#include "ui/controlids.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/previewwidget.h"
#include "ui/qtuiprompter.h"
#include "ui/recordlisteditor.h"
#include "ui/recordthumbnails.h"
#include "ui/recordview.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessarom {

namespace {

// Builds the main window and joins it to an EditorSession. User actions run from the widgets'
// signals, or from eventFilter() for clicks, keys and drags on the two lists, to handlers of the
// dialog; results come back as signals of the session's document, cursor, log and builds, which
// refresh the title, record list, log pane and preview. In-place editors report through posted
// messages that event() takes, putting some off while a build runs. The widgets must exist before
// either connect step, and the initial setup comes after both.
QPushButton* commandButton(const char* caption, int id, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(controlName(id));
    // Enter must never trigger a command by itself.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(100);
    return button;
}

QCheckBox* addCheckBox(const char* caption, int id, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(controlName(id));
    return box;
}

} // namespace

CTESSAROMDlg::CTESSAROMDlg(MainWindowOptions options, QWidget* parent)
    // A sizing border and a minimize box, no maximize box.
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_options(std::move(options))
{
    setObjectName(controlName(ids::kDialogMain));
    setWindowTitle(QStringLiteral("TESSAROM V1.01"));
    // A prompter or session passed in the options is used as it is; otherwise the window makes its
    // own, and the m_own... member keeps it alive. The rest of the class uses m_prompter and
    // m_session without caring which case applies.
    if (m_options.prompter) {
        m_prompter = m_options.prompter;
    } else {
        m_ownPrompter = std::make_unique<QtUiPrompter>(this);
        m_prompter = m_ownPrompter.get();
    }
    if (m_options.session) {
        m_session = m_options.session;
    } else {
        m_ownSession = std::make_unique<EditorSession>();
        m_session = m_ownSession.get();
    }
    // The order matters from here on. The session needs its prompter before anything can ask the
    // user, the connect steps use widgets that buildControls() makes, and OnInitDialog() comes
    // last so that signals it causes already find their receivers.
    m_session->setPrompter(m_prompter);
    connectPlayback();
    buildControls();
    connectControls();
    connectSession();
    OnInitDialog();
}

void CTESSAROMDlg::buildControls()
{
    // Two columns: on the left the preview, the root row and the lists in rows 0 to 2; on the
    // right the record area across rows 0 and 1 with the log below. Row 2 takes spare height, and
    // spare width is shared 3 to 2.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 6, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(buildPreviewArea(), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(buildRootRow(), 1, 0);
    // The bar that tells of a change made elsewhere sits right above the lists.
    auto* lists = new QWidget(this);
    auto* listsLayout = new QVBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(4);
    listsLayout->addWidget(buildChangedElsewhereBar());
    // Must run before buildRecordArea(), which turns on drops for m_list's viewport and so needs
    // m_list to be set.
    listsLayout->addWidget(buildListView(), 1);
    grid->addWidget(lists, 2, 0);
    grid->addWidget(buildRecordArea(), 0, 1, 2, 1);
    grid->addWidget(buildLogPane(), 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    buildMenus();
    addToolTips();
    // Its usual size, as far as the screen has room (1366 x 768 at scale 1.25 has less).
    QSize wanted(1180, 620);
    // Leaves 16 pixels of width and 48 of height for the window frame. An available area of 1280 x
    // 640 allows 1264 x 592, so the wanted size becomes 1180 x 592.
    if (const QScreen* shown = screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size() - QSize(16, 48));
    // The minimum size hint wins over the screen limit, so on a very small screen the window may
    // be larger than the room there is.
    resize(wanted.expandedTo(minimumSizeHint()));
    // The list view's column widths come from its width when a view is set up.
    grid->activate();
}

QWidget* CTESSAROMDlg::buildPreviewArea()
{
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    m_preview = new PreviewWidget(frame);
    m_preview->setObjectName(QStringLiteral("preview"));
    layout->addWidget(m_preview);
    return frame;
}

QWidget* CTESSAROMDlg::buildRootRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Root Direct:"), row);
    label->setObjectName(controlName(ids::kRootLabel));
    m_rootEdit = new QLineEdit(row);
    m_rootEdit->setObjectName(controlName(ids::kRootEdit));
    // It only shows the root directory; typed text is never read.
    m_rootEdit->setReadOnly(true);
    // The buddy makes Alt+R, from the "&R" in the label, move the focus to the edit.
    label->setBuddy(m_rootEdit);
    m_browseButton = new QPushButton(QStringLiteral("..."), row);
    m_browseButton->setObjectName(controlName(ids::kBrowseRoot));
    m_browseButton->setAutoDefault(false);
    m_browseButton->setFixedWidth(40);
    layout->addWidget(label);
    layout->addWidget(m_rootEdit, 1);
    layout->addWidget(m_browseButton);
    return row;
}

QWidget* CTESSAROMDlg::buildListView()
{
    m_list = new RecordView(this);
    m_list->setObjectName(controlName(ids::kListView));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    // Stretching would compete with fitColumns(), which eventFilter() calls whenever the viewport
    // is resized.
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setSectionsClickable(false);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setMinimumSize(500, 160);
    // Two filters are needed: mouse, drag and resize events of the cell area arrive at the
    // viewport, while key presses arrive at the view itself.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    // One stop in the Tab chain: Tab walks the cells only inside an open editor.
    m_list->setTabKeyNavigation(false);
    return m_list;
}

QWidget* CTESSAROMDlg::buildRecordArea()
{
    auto* area = new QWidget(this);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    m_recordList = new QListWidget(area);
    m_recordList->setObjectName(controlName(ids::kRecordList));
    // With sorting on, the list puts each item at its sorted place, so an item's row does not tell
    // the order of adding and can shift when others are added.
    m_recordList->setSortingEnabled(true);
    m_recordList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the list measure one item and use that size for the rest, so items of differing heights
    // must not be added.
    m_recordList->setUniformItemSizes(true);
    // The right-aligned numbers line up only in a fixed-pitch font.
    m_recordList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_recordList->setMinimumWidth(220);
    m_recordList->viewport()->installEventFilter(this);
    // Picture files dropped here become new icons; one dropped on the picture cell, its picture.
    m_recordList->viewport()->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    // The lambda reads the document's image and root directory at each call, so a path asked for
    // after the root directory changed follows the new one. It captures this, so the thumbnails
    // must not call it once the window is gone.
    m_thumbnails = new RecordThumbnails(m_recordList, [this](int n) {
        return iconPictureFullPath(m_session->document().image(), m_session->document().rootDir(),
                                   n);
    });
    layout->addWidget(m_recordList, 1);
    layout->addWidget(buildButtonColumn());
    return area;
}

QWidget* CTESSAROMDlg::buildButtonColumn()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_showLcdButton = commandButton("Show&LCD", ids::kShowLcd, column);
    m_getBinButton = commandButton("&GET BIN", ids::kGetBin, column);
    m_screenSetButton = commandButton("Screen&Set", ids::kScreenSet, column);
    m_newButton = commandButton("&New Icon", ids::kNewRecord, column);
    m_deleteButton = commandButton("&Delete", ids::kDeleteRecord, column);
    for (QPushButton* b :
         {m_showLcdButton, m_getBinButton, m_screenSetButton, m_newButton, m_deleteButton})
        layout->addWidget(b);
    // The stretch takes up the spare height, keeping the buttons at the top and the two check
    // boxes at the bottom.
    layout->addStretch(1);
    m_msgModeCheck = addCheckBox("MSG &MODE", ids::kMsgMode, column);
    m_syncCheck = addCheckBox("S&YNC", ids::kSync, column);
    layout->addWidget(m_msgModeCheck);
    layout->addWidget(m_syncCheck);
    return column;
}

QWidget* CTESSAROMDlg::buildLogPane()
{
    m_logPane = new QPlainTextEdit(this);
    m_logPane->setObjectName(controlName(ids::kLogPane));
    m_logPane->setReadOnly(true);
    m_logPane->setMinimumSize(240, 120);
    m_logPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return m_logPane;
}

void CTESSAROMDlg::updateTitle()
{
    // The title is put together anew each time from the document's state, for example "TESSAROM
    // V1.01 - name (read-only)[*]". A document without a path gets no name part.
    QString title = QStringLiteral("TESSAROM V1.01");
    if (const QString path = m_session->document().path(); !path.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(path).fileName();
    if (m_session->document().readOnly())
        title += QStringLiteral(" (read-only)");
    // Qt shows "[*]" as an asterisk while the window is marked modified and as nothing otherwise.
    // The title is set first because setWindowModified() expects the placeholder to be there.
    setWindowTitle(title + QStringLiteral("[*]"));
    setWindowModified(m_session->document().modified());
}

void CTESSAROMDlg::connectControls()
{
    connect(m_showLcdButton, &QPushButton::clicked, this, &CTESSAROMDlg::OnShowLcd);
    connect(m_getBinButton, &QPushButton::clicked, this, &CTESSAROMDlg::BuildFlashImage);
    connect(m_screenSetButton, &QPushButton::clicked, this, &CTESSAROMDlg::onScreenSet);
    connect(m_newButton, &QPushButton::clicked, this, &CTESSAROMDlg::OnNewRecord);
    connect(m_deleteButton, &QPushButton::clicked, this, &CTESSAROMDlg::OnDeleteRecord);
    connect(m_browseButton, &QPushButton::clicked, this, &CTESSAROMDlg::OnBrowseRootDir);
    // clicked, unlike toggled, is not emitted by setChecked(), so code can set either box without
    // running its command.
    connect(m_msgModeCheck, &QCheckBox::clicked, this, &CTESSAROMDlg::OnMsgMode);
    connect(m_syncCheck, &QCheckBox::clicked, this, &CTESSAROMDlg::OnSync);
    // Both signals are needed: the selection can change by keyboard or from code without a click,
    // and a click on the row already selected changes no selection.
    connect(m_recordList, &QListWidget::itemSelectionChanged, this,
            &CTESSAROMDlg::onRecordListSelectionChanged);
    connect(m_recordList, &QListWidget::itemClicked, this, &CTESSAROMDlg::onRecordListClicked);
}

void CTESSAROMDlg::connectSession()
{
    connect(&m_session->log(), &LogModel::appended, this, [this](const QString& piece) {
        // insertPlainText() writes at the cursor, which the user can move by clicking in the pane,
        // and replaces selected text. Going to the end first drops the selection and keeps the
        // pieces in order.
        m_logPane->moveCursor(QTextCursor::End);
        // The log keeps "\r\n" line ends; the pane needs only the line feed.
        m_logPane->insertPlainText(QString(piece).remove(QLatin1Char('\r')));
        m_logPane->verticalScrollBar()->setValue(m_logPane->verticalScrollBar()->maximum());
    });
    // The preview has two sources, the session here and the build runner below; both feed the same
    // slot, and the latest request is the one shown.
    connect(m_session, &EditorSession::previewRequested, m_preview, &PreviewWidget::ShowPreview);
    connect(&m_session->document(), &ProjectDocument::rootDirChanged, m_rootEdit,
            &QLineEdit::setText);
    connect(&m_session->cursor(), &RecordCursor::recordListChanged, this,
            &CTESSAROMDlg::FillRecordList);
    connect(&m_session->builds(), &BuildRunner::previewRequested, m_preview,
            &PreviewWidget::ShowPreview);
    connect(&m_session->document(), &ProjectDocument::modifiedChanged, this,
            &CTESSAROMDlg::updateTitle);
    connect(&m_session->document(), &ProjectDocument::readOnlyChanged, this,
            &CTESSAROMDlg::updateTitle);
    connect(&m_session->document(), &ProjectDocument::changedElsewhereWhileModified, this,
            [this] { showChangedElsewhere(true); });
    // Saved or reloaded: what the bar told of is settled.
    connect(&m_session->document(), &ProjectDocument::modifiedChanged, this, [this](bool modified) {
        if (!modified)
            showChangedElsewhere(false);
    });
    connect(m_session, &EditorSession::placeRestored, this, &CTESSAROMDlg::onPlaceRestored);
}

void CTESSAROMDlg::AppendLog(const QByteArray& utf8)
{
    // The pane is not written here; it follows LogModel::appended, connected in connectSession().
    m_session->appendLog(utf8);
}

bool CTESSAROMDlg::event(QEvent* e)
{
    const int type = static_cast<int>(e->type());
    // Handled ahead of the build check below, so the end of a cell edit is never put off, even
    // during a GET BIN pass. A nonzero wParam is passed on as true.
    if (type == kWmCellEditEnded) {
        onCellEditorClosed(static_cast<const PostedMessageEvent*>(e)->wParam() != 0);
        return true;
    }
    if (type == kWmPictureChosen || type == kWmCellEdited) {
        const auto* message = static_cast<PostedMessageEvent*>(e);
        // Qt deletes a posted event once it is delivered, so the message is kept as a new copy
        // with the same type and parameters. The copy belongs to m_deferredMessages until it is
        // posted again or deleted.
        if (m_session->builds().building()) {
            // A GET BIN pass lets events through only to paint; edits wait for its end.
            m_deferredMessages.append(
                new PostedMessageEvent(type, message->wParam(), message->lParam()));
            return true;
        }
        if (type == kWmPictureChosen)
            OnPictureChosen(message->wParam());
        else
            m_session->OnCellEdited();
        return true;
    }
    return QDialog::event(e);
}

void CTESSAROMDlg::keyPressEvent(QKeyEvent* e)
{
    // QDialog would click its default button on Enter and call reject() on Escape. Here these
    // keys, when the focused control leaves them unhandled, just stop playback.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        stopPlayback(true);
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// QDialog's accept() and reject() hide the dialog and end it. The empty overrides keep the main
// window open when either is called.
void CTESSAROMDlg::accept() {}

void CTESSAROMDlg::reject() {}

bool CTESSAROMDlg::eventFilter(QObject* watched, QEvent* e)
{
    // The controls are still being built (and moved into their layouts).
    if (!m_recordList || !m_list)
        return QDialog::eventFilter(watched, e);
    // The three drag events share QDropEvent as a base, so one cast serves them all. They end
    // here: the first argument tells which list is the target, and the handler's result decides
    // whether the list sees the event as well.
    if ((watched == m_recordList->viewport() || watched == m_list->viewport()) &&
        (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove ||
         e->type() == QEvent::Drop))
        return onPictureDrag(watched == m_recordList->viewport(), static_cast<QDropEvent*>(e));
    if (watched == m_list->viewport() && e->type() == QEvent::Resize) {
        fitColumns(); // the viewport has its new width here, unlike the view's own resize
    } else if (watched == m_list->viewport()) {
        // Positions are in viewport coordinates. The press still goes on to the view afterwards,
        // so OnClickList() runs before the view has updated its own current cell and selection.
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            OnClickList(static_cast<QMouseEvent*>(e)->position().toPoint());
        else if (e->type() == QEvent::MouseButtonDblClick)
            OnDblClkList(static_cast<QMouseEvent*>(e)->position().toPoint());
    } else if (watched == m_list && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // A key that opens a cell is consumed, so the view does not also act on it. Other keys are
        // reported first and then reach the view, which means OnKeyDownList() runs before the
        // current row moves.
        if (onKeyOpenCell(*key))
            return true;
        OnKeyDownList(key->key());
    } else if (watched == m_recordList->viewport() && e->type() == QEvent::MouseButtonPress) {
        // The filter sees the press before the list does. The flag is therefore cleared ahead of
        // the selection change that this press may cause, and ahead of the itemClicked that
        // follows on release.
        m_rowChangedByPress = false;
    }
    return QDialog::eventFilter(watched, e);
}

void CTESSAROMDlg::onAbout()
{
    // The box lives on the stack with this window as parent, so execDialog() must be finished with
    // it when it returns.
    CAboutDlg about(this);
    prompter().execDialog(about);
}

} // namespace tessarom
