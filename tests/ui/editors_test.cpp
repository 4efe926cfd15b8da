// SPDX-License-Identifier: MIT
// The in-place editors, the record editor dialog and the preview on plain widgets.
#include "app/postedmessage.h"
#include "session/editorsession.h"
#include "ui/celltextdelegate.h"
#include "ui/celltexteditor.h"
#include "ui/controlids.h"
#include "ui/iconrowmodel.h"
#include "ui/messagerowsmodel.h"
#include "ui/picturefiledelegate.h"
#include "ui/previewwidget.h"
#include "ui/recordlisteditor.h"
#include "ui/recordview.h"
#include "ui/scriptedprompter.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <memory>

using namespace tessarom;

namespace {

// Collects the messages the editors post to their owner.
class Owner : public QObject
{
public:
    // One received message, copied out of the event. The copy is needed because Qt deletes a
    // posted event as soon as it has been delivered.
    struct Message
    {
        int type;
        qintptr wParam;
        qintptr lParam;
    };
    QList<Message> messages;
    int count(int type) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.type == type ? 1 : 0;
        return n;
    }

protected:
    // Every event numbered from QEvent::User upwards is treated as a PostedMessageEvent without a
    // check. Anything else posted to this object in that range would make the cast invalid.
    // Returning true marks the message as handled, and other events take the normal QObject path.
    bool event(QEvent* e) override
    {
        if (e->type() >= QEvent::User) {
            const auto* m = static_cast<const PostedMessageEvent*>(e);
            messages.append({int(e->type()), m->wParam(), m->lParam()});
            return true;
        }
        return QObject::event(e);
    }
};

enum class Layout
{
    Icon,    // 1 row x 6 columns: button in column 0, text editor in 1..5
    Message, // 25 rows x 3 columns: text editor in column 1 only
};

// A list view in report style over a plain model, with both delegates wired as the main
// window wires them.
struct Rig
{
    // Builds the list, its model and both delegates, then shows the host. With the default width
    // of 760 all columns fit, since they add up to 570 or 600 pixels. A smaller listWidth forces
    // horizontal scrolling.
    explicit Rig(Layout layout, int listWidth = 760)
    {
        host.resize(800, 420);
        list = new RecordView(&host);
        list->setGeometry(0, 0, listWidth, 400);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setShowGrid(true);
        list->verticalHeader()->hide();
        // With a minimum of zero the header sets no lower limit, so a test can make a column 4 or
        // 0 pixels wide and see whether it still opens.
        list->horizontalHeader()->setMinimumSectionSize(0);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        const int rows = layout == Layout::Icon ? 1 : 25;
        const QList<int> widths = layout == Layout::Icon ? QList<int>{270, 60, 60, 60, 60, 60}
                                                         : QList<int>{200, 200, 200};
        model = new QStandardItemModel(rows, int(widths.size()), &host);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < widths.size(); ++c) {
                // The text names the cell, such as "r0c3", so a value written to or read from the
                // wrong cell is recognised at once.
                auto* item = new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c));
                item->setEditable(layout == Layout::Icon || c == 1);
                model->setItem(r, c, item);
            }
        list->setModel(model);
        for (int c = 0; c < widths.size(); ++c)
            list->setColumnWidth(c, widths[c]);

        text = new CellTextDelegate(*list, &owner, &host);
        // Created in both layouts so that button() can be called without a null check on the
        // delegate. It is installed for column 0 in the icon layout alone; there it takes
        // precedence over the text delegate set for the whole view.
        picture = new PictureFileDelegate(*list, &owner, &prompter, &host);
        list->setItemDelegate(text);
        if (layout == Layout::Icon)
            list->setItemDelegateForColumn(0, picture);
        host.show();
        QApplication::setActiveWindow(&host);
    }

    QString cell(int r, int c) const { return model->index(r, c).data().toString(); }
    // The open text editor, or null.
    CellTextEditor* edit() const
    {
        // A closed editor may remain a hidden child of the list for a while, so finding a child is
        // not enough. Visibility decides which one is open.
        for (CellTextEditor* editor : list->findChildren<CellTextEditor*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    QPushButton* button() const { return picture->button(); }
    bool buttonShown() const { return button() && button()->isVisible(); }
    void post(int row, int column)
    {
        // Uses the same posted request by which an editor moves to another cell. The event has to
        // come from new, because postEvent() takes ownership of it and the queue deletes it.
        QCoreApplication::postEvent(list, new PostedMessageEvent(kWmEditCell, row, column));
        flush();
    }
    static void flush()
    {
        // A handled request may post the next one; run until the queue is quiet.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // The button's place at the right end of cell (row, column), in viewport coordinates.
    QRect buttonRect(int row, int column) const
    {
        // For column 0 of the unscrolled icon layout this is 0 + 270 + 1 = 271, so the 25 pixel
        // button covers x = 246 to 270 and overlaps the border line by one pixel.
        const int right = list->columnViewportPosition(column) + list->columnWidth(column) + 1;
        const int rowTop = list->rowViewportPosition(row);
        // The clamp makes a difference for the row at the top edge. With rowTop = 0 the button
        // starts at 2 and is four pixels lower in height than the row. With rowTop = 30 it starts
        // at 30 and loses just the two pixels at the bottom.
        const int top = std::max(rowTop - 2, 0) + 2;
        return QRect(right - 25, top, 25, rowTop + list->rowHeight(row) - 2 - top);
    }

    // Parent of the list, the model and both delegates, which it deletes with itself. The raw
    // pointers below own nothing and are valid for as long as the rig lives.
    QWidget host;
    RecordView* list = nullptr;
    QStandardItemModel* model = nullptr;
    CellTextDelegate* text = nullptr;
    PictureFileDelegate* picture = nullptr;
    Owner owner;
    ScriptedUiPrompter prompter;
};

} // namespace

class EditorsTest : public QObject
{
    Q_OBJECT

private slots:
    void keyboardMovement_data();
    void keyboardMovement();
    void editRequests_data();
    void editRequests();
    void editorOverScrolledCell();
    void cellEditedOnlyForInput_data();
    void cellEditedOnlyForInput();
    void buttonChoosesFile_data();
    void buttonChoosesFile();
    void editableCells_data();
    void editableCells();
    void modelsMarkTheEditableColumns();
    void hitTestCell_data();
    void hitTestCell();
    void recordEditorShowsNumber();
    void recordEditorRefusesOutOfRange();
    void recordEditorCancelKeepsMembers();
    void preview_data();
    void preview();
};

// Key 0 stands for a loss of focus (the list takes it).
void EditorsTest::keyboardMovement_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("startCellAfter"); // "typed" stands for the typed text
    QTest::addColumn<QString>("target");         // "edit", "button" or "none"
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");

    const int none = Qt::NoModifier;
    const QString typed = QStringLiteral("typed");
    const QString kept = QStringLiteral("kept");
    const QString e = QStringLiteral("edit");
    const QString b = QStringLiteral("button");
    const QString n = QStringLiteral("none");
    // Puts the arguments into the column order declared above. A row whose target is "none" passes
    // -1 for the target cell, which the test then does not read.
    auto row = [&](const char* name, Layout l, int r, int c, int key, int mods,
                   const QString& after, const QString& target, int tr, int tc) {
        QTest::newRow(name) << l << r << c << key << mods << after << target << tr << tc;
    };
    // In the icon layout the next editable cell lies to the right, so Enter and Tab go from column
    // 3 to 4 or from 1 to 2. The message layout has a single editable column, and the same keys
    // move down a row there.
    row("icon Enter moves right", Layout::Icon, 0, 3, Qt::Key_Return, none, typed, e, 0, 4);
    row("icon Tab moves right", Layout::Icon, 0, 1, Qt::Key_Tab, none, typed, e, 0, 2);
    row("icon Tab from last column of last row ends", Layout::Icon, 0, 5, Qt::Key_Tab, none, typed,
        n, -1, -1);
    row("icon Shift+Tab to the button", Layout::Icon, 0, 1, Qt::Key_Backtab, Qt::ShiftModifier,
        typed, b, 0, 0);
    // Ctrl+Enter stays in its column and goes to the next row, starting again at the top after the
    // last. With one row, row 0 leads back to row 0; in the message layout row 24 leads to row 0.
    row("icon Ctrl+Enter wraps to row 0", Layout::Icon, 0, 2, Qt::Key_Return, Qt::ControlModifier,
        typed, e, 0, 2);
    // Up and Down leave without writing the typed text. At the first or last row there is nowhere
    // to go, so the same cell opens again with its original value.
    row("icon Up in row 0 reopens", Layout::Icon, 0, 3, Qt::Key_Up, none, kept, e, 0, 3);
    row("icon Down on the only row reopens", Layout::Icon, 0, 4, Qt::Key_Down, none, kept, e, 0, 4);
    row("icon Escape hides and abandons", Layout::Icon, 0, 3, Qt::Key_Escape, none, kept, n, -1,
        -1);
    row("icon loss of focus writes", Layout::Icon, 0, 2, 0, none, typed, n, -1, -1);
    row("message Tab moves down", Layout::Message, 3, 1, Qt::Key_Tab, none, typed, e, 4, 1);
    row("message Enter moves down", Layout::Message, 5, 1, Qt::Key_Enter, none, typed, e, 6, 1);
    row("message Tab in last row ends", Layout::Message, 24, 1, Qt::Key_Tab, none, typed, n, -1,
        -1);
    row("message Shift+Tab moves up", Layout::Message, 3, 1, Qt::Key_Backtab, Qt::ShiftModifier,
        typed, e, 2, 1);
    row("message Shift+Tab in row 0 ends", Layout::Message, 0, 1, Qt::Key_Backtab,
        Qt::ShiftModifier, typed, n, -1, -1);
    row("message Ctrl+Enter after last row", Layout::Message, 24, 1, Qt::Key_Return,
        Qt::ControlModifier, typed, e, 0, 1);
    row("message Up moves without writing", Layout::Message, 5, 1, Qt::Key_Up, none, kept, e, 4, 1);
    row("message Down moves without writing", Layout::Message, 5, 1, Qt::Key_Down, none, kept, e, 6,
        1);
    row("message Down in last row reopens", Layout::Message, 24, 1, Qt::Key_Down, none, kept, e, 24,
        1);
    row("message Up in row 0 reopens", Layout::Message, 0, 1, Qt::Key_Up, none, kept, e, 0, 1);
    row("message Escape hides and abandons", Layout::Message, 7, 1, Qt::Key_Escape, none, kept, n,
        -1, -1);
}

// Opens a cell, types "77", leaves by the key of the row and checks what became of the text and
// where the editor went. The two spies count openings and closings, so an editor opened twice or
// closed without notice is caught even if the final picture looks right.
void EditorsTest::keyboardMovement()
{
    QFETCH(Layout, layout);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, startCellAfter);
    QFETCH(QString, target);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);

    Rig rig(layout);
    // Keyboard focus needs an active window. Without this wait the loss-of-focus row and the
    // hasFocus() checks would depend on how quickly the window system reacts.
    QVERIFY(QTest::qWaitForWindowActive(&rig.host));
    const QString original = rig.cell(row, column);
    QSignalSpy opened(rig.text, &CellTextDelegate::editorOpened);
    QSignalSpy closed(rig.text, &CellTextDelegate::editorClosed);
    rig.post(row, column);
    QVERIFY(rig.edit());
    QCOMPARE(rig.edit()->selectedText(), original);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0], (QVariantList{row, column}));
    QTest::keyClicks(rig.edit(), QStringLiteral("77"));

    // Moving the focus to the list ends the edit without any key and must write the text just as
    // Enter does.
    if (key == 0)
        rig.list->setFocus();
    else
        QTest::keyClick(rig.edit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    Rig::flush();

    QCOMPARE(rig.cell(row, column),
             startCellAfter == QLatin1String("typed") ? QStringLiteral("77") : original);
    // Every opening closes once; only Escape abandons its edit.
    QCOMPARE(closed.size(), 1);
    // The flag tells an abandoned edit from the other endings, not whether text was written. Up
    // and Down leave the cell unchanged and still report true.
    QCOMPARE(closed[0][0].toBool(), key != Qt::Key_Escape);
    if (target == QLatin1String("edit")) {
        QVERIFY(rig.edit());
        QCOMPARE(rig.edit()->row(), toRow);
        QCOMPARE(rig.edit()->column(), toColumn);
        QCOMPARE(rig.edit()->text(), rig.cell(toRow, toColumn));
        QVERIFY(rig.edit()->hasFocus());
        // One opening for the first cell and one for the target. Reopening the same cell, as Up
        // does in row 0, counts as a second opening too.
        QCOMPARE(opened.size(), 2);
    } else if (target == QLatin1String("button")) {
        QVERIFY(!rig.edit());
        QVERIFY(rig.buttonShown());
        QCOMPARE(rig.button()->geometry(), rig.buttonRect(toRow, toColumn));
        QVERIFY(rig.button()->hasFocus());
        QCOMPARE(opened.size(), 1);
    } else {
        QVERIFY(!rig.edit());
        QVERIFY(!rig.buttonShown());
        QCOMPARE(opened.size(), 1);
    }
}

// A column needs at least 5 pixels to open. The other rows ask for cells outside the one row and
// six columns, on each side of the valid range, and must be ignored.
void EditorsTest::editRequests_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("opens");
    QTest::newRow("column of 5 px") << 0 << 3 << 5 << true;
    QTest::newRow("column of 4 px") << 0 << 3 << 4 << false;
    QTest::newRow("column of 0 px") << 0 << 3 << 0 << false;
    QTest::newRow("negative row") << -1 << 3 << 60 << false;
    QTest::newRow("negative column") << 0 << -1 << 60 << false;
    QTest::newRow("beyond the header") << 0 << 6 << 60 << false;
    QTest::newRow("row the list lacks") << 1 << 3 << 60 << false;
}

void EditorsTest::editRequests()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(bool, opens);
    Rig rig(Layout::Icon);
    rig.list->setColumnWidth(3, width);
    QSignalSpy opened(rig.text, &CellTextDelegate::editorOpened);
    rig.post(row, column);
    QCOMPARE(rig.edit() != nullptr, opens);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens) {
        QCOMPARE(rig.edit()->row(), row);
        QCOMPARE(rig.edit()->column(), column);
        // One pixel in from the cell's left edge, the column's width, the row's height.
        const QPoint cell(rig.list->columnViewportPosition(column),
                          rig.list->rowViewportPosition(row));
        // The editor's parent need not be the viewport, so the cell position is mapped before
        // comparing. With the default widths column 3 starts at 270 + 60 + 60 = 390, so the editor
        // starts at 391 in viewport coordinates. It keeps the full column width and thus reaches
        // one pixel past the column.
        const QPoint topLeft =
            rig.list->viewport()->mapTo(rig.edit()->parentWidget(), cell + QPoint(1, 0));
        QCOMPARE(rig.edit()->geometry(), QRect(topLeft, QSize(width, rig.list->rowHeight(row))));
    }
}

// Column 5 covers x = 510 to 569 while the list is 300 wide, so the request has to scroll the cell
// into view first. Placing the editor before scrolling would leave it at the old position.
void EditorsTest::editorOverScrolledCell()
{
    Rig rig(Layout::Icon, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.host));
    rig.post(0, 5);
    QVERIFY(rig.edit());
    QVERIFY(rig.list->horizontalScrollBar()->value() > 0);
    QWidget* parent = rig.edit()->parentWidget();
    const int cellLeft = rig.list->columnViewportPosition(5);
    const QPoint topLeft = rig.list->viewport()->mapTo(parent, QPoint(cellLeft + 1, 0));
    QCOMPARE(rig.edit()->geometry().topLeft(), topLeft);
    // The comparison allows equality because of the one pixel shift: when column 5 ends flush with
    // the viewport, the editor's last pixel falls on the viewport width itself.
    QVERIFY(rig.edit()->geometry().right() <=
            rig.list->viewport()->mapTo(parent, QPoint(rig.list->viewport()->width(), 0)).x());
}

enum class Input
{
    KeyClick,
    MouseClick,
    MouseMove,
    Paint,
    Timer,
    EditRequest,
};

// A key or mouse click counts as two, since press and release each post a message. Moving the
// mouse posts one. Painting, timers and opening another cell are no user input to the cell and
// post none.
void EditorsTest::cellEditedOnlyForInput_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("posted");
    QTest::newRow("key press and release") << Input::KeyClick << 2;
    QTest::newRow("mouse press and release") << Input::MouseClick << 2;
    QTest::newRow("mouse move") << Input::MouseMove << 1;
    QTest::newRow("paint") << Input::Paint << 0;
    QTest::newRow("timer") << Input::Timer << 0;
    QTest::newRow("edit request") << Input::EditRequest << 0;
}

void EditorsTest::cellEditedOnlyForInput()
{
    QFETCH(Input, input);
    QFETCH(int, posted);
    Rig rig(Layout::Icon);
    QVERIFY(QTest::qWaitForWindowActive(&rig.host));
    rig.post(0, 2);
    CellTextEditor* edit = rig.edit();
    QVERIFY(edit);
    // Drops what opening the editor may have posted, so the counts below belong to the input under
    // test.
    rig.owner.messages.clear();
    switch (input) {
    case Input::KeyClick:
        QTest::keyClick(edit, Qt::Key_5);
        break;
    case Input::MouseClick:
        QTest::mouseClick(edit, Qt::LeftButton);
        break;
    case Input::MouseMove: {
        // Built by hand and sent straight to the editor, so it gets exactly one move event
        // whatever the real pointer does.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), edit->mapToGlobal(QPointF(3, 3)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &move);
        break;
    }
    case Input::Paint:
        edit->repaint();
        break;
    case Input::Timer: {
        QTimerEvent timer(12345);
        QCoreApplication::sendEvent(edit, &timer);
        break;
    }
    case Input::EditRequest:
        rig.post(0, 3);
        // Asks the rig for the editor again instead of using the earlier pointer, because the
        // request may have closed the first editor and created another.
        QCOMPARE(rig.edit()->column(), 3);
        break;
    }
    Rig::flush();
    QCOMPARE(rig.owner.count(kWmCellEdited), posted);
    // The total must equal the count of cell-edited messages, which rules out messages of any
    // other type.
    QCOMPARE(rig.owner.messages.size(), posted);
    for (const Owner::Message& m : rig.owner.messages) {
        QCOMPARE(m.wParam, qintptr(0));
        QCOMPARE(m.lParam, qintptr(0));
    }
}

void EditorsTest::buttonChoosesFile_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("wParam");
    QTest::newRow("chosen") << QStringLiteral("/data/Tessarom/pics/logo.bmp") << 1;
    QTest::newRow("cancelled") << QString() << 0;
}

void EditorsTest::buttonChoosesFile()
{
    QFETCH(QString, answer);
    QFETCH(int, wParam);
    Rig rig(Layout::Icon);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.host));
    QVERIFY(!rig.buttonShown()); // shown only over the cell it edits
    QSignalSpy opened(rig.text, &CellTextDelegate::editorOpened);
    rig.post(0, 0);
    QVERIFY(rig.buttonShown());
    QCOMPARE(rig.button()->geometry(), rig.buttonRect(0, 0));
    QCOMPARE(rig.button()->text(), QStringLiteral("..."));
    QVERIFY(rig.button()->hasFocus());
    QVERIFY(!rig.edit());
    QCOMPARE(opened.size(), 0); // the button is no text editor

    // A first choice leaves a path behind; the second click starts from nothing.
    rig.prompter.openAnswers.push_back(QStringLiteral("/stale.bmp"));
    rig.prompter.openAnswers.push_back(answer);
    QTest::mouseClick(rig.button(), Qt::LeftButton);
    Rig::flush();
    QCOMPARE(rig.picture->GetChosenPath(), QStringLiteral("/stale.bmp"));
    rig.owner.messages.clear();
    rig.prompter.calls.clear();
    QTest::mouseClick(rig.button(), Qt::LeftButton);
    Rig::flush();
    QCOMPARE(rig.prompter.calls, QStringList{QStringLiteral(
                                     "open|Bitmap file(*.bmp);; Jpeg file(*.jpg);; PNG "
                                     "file(*.png);; ParaFile(*.none);; All pictures (*.bmp *.jpg "
                                     "*.jpeg *.png)|*.bmp")});
    QCOMPARE(rig.owner.messages.size(), 1);
    QCOMPARE(rig.owner.messages[0].type, kWmPictureChosen);
    QCOMPARE(rig.owner.messages[0].wParam, qintptr(wParam));
    QCOMPARE(rig.owner.messages[0].lParam, qintptr(0));
    QCOMPARE(rig.picture->GetChosenPath(), answer);
    // The button's cell keeps its text: only the window's handler of the choice writes it.
    QCOMPARE(rig.cell(0, 0), QStringLiteral("r0c0"));

    rig.picture->hideButton();
    Rig::flush();
    QVERIFY(!rig.buttonShown());
}

// Columns 0 to 255 can be edited if the model allows it. Column 256 is refused although the
// 300-column model has it and marks it editable.
void EditorsTest::editableCells_data()
{
    // A model of `columns` columns, every cell editable except those of column `readOnly`.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("readOnly");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editable");
    QTest::newRow("an editable column") << 6 << -1 << 5 << true;
    QTest::newRow("past the last column") << 6 << -1 << 6 << false;
    QTest::newRow("negative column") << 6 << -1 << -1 << false;
    QTest::newRow("a read-only column") << 3 << 2 << 2 << false;
    QTest::newRow("column 255") << 300 << -1 << 255 << true;
    QTest::newRow("column 256 never") << 300 << -1 << 256 << false;
}

void EditorsTest::editableCells()
{
    QFETCH(int, columns);
    QFETCH(int, readOnly);
    QFETCH(int, column);
    QFETCH(bool, editable);
    QWidget host;
    host.resize(800, 200);
    auto* list = new RecordView(&host);
    list->setGeometry(0, 0, 760, 180);
    QStandardItemModel model(2, columns);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QStandardItem(QStringLiteral("%1").arg(c));
            item->setEditable(c != readOnly);
            model.setItem(r, c, item);
        }
    list->setModel(&model);
    for (int c = 0; c < columns; ++c)
        list->setColumnWidth(c, 20);
    CellTextDelegate text(*list, nullptr);
    list->setItemDelegate(&text);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(list->isEditableCell(0, column), editable);

    // An edit request opens exactly the editable cells; Tab never stops past column 255.
    QCoreApplication::postEvent(list, new PostedMessageEvent(kWmEditCell, 0, column));
    Rig::flush();
    const QList<CellTextEditor*> editors = list->findChildren<CellTextEditor*>();
    QCOMPARE(editors.size(), editable ? 1 : 0);
    if (editable && column == 255) {
        QTest::keyClick(editors[0], Qt::Key_Tab);
        Rig::flush();
        CellTextEditor* next = nullptr;
        for (CellTextEditor* editor : list->findChildren<CellTextEditor*>())
            next = editor->isVisible() ? editor : next;
        QVERIFY(next);
        QCOMPARE(next->row(), 1);
        QCOMPARE(next->column(), 0);
    }
}

void EditorsTest::modelsMarkTheEditableColumns()
{
    EditorSession session;
    const IconRowModel icons(session.cursor());
    const MessageRowsModel messages(session.cursor());
    QCOMPARE(icons.rowCount(), 1);
    QCOMPARE(messages.rowCount(), 25);
    const QStringList iconHeadings{QStringLiteral("Picture file location"),
                                   QStringLiteral("XS(2)"),
                                   QStringLiteral("YS(2)"),
                                   QStringLiteral("Height(2)"),
                                   QStringLiteral("Width(2)"),
                                   QStringLiteral("TYPE(1)")};
    QCOMPARE(icons.columnCount(), int(iconHeadings.size()));
    for (int c = 0; c < icons.columnCount(); ++c) {
        QCOMPARE(icons.headerData(c, Qt::Horizontal).toString(), iconHeadings[c]);
        QVERIFY(icons.flags(icons.index(0, c)).testFlag(Qt::ItemIsEditable));
    }
    const QStringList messageHeadings{QStringLiteral("Byte Index"), QStringLiteral("Value"),
                                      QStringLiteral("Mark")};
    QCOMPARE(messages.columnCount(), int(messageHeadings.size()));
    for (int r = 0; r < messages.rowCount(); ++r)
        for (int c = 0; c < messages.columnCount(); ++c) {
            QCOMPARE(messages.headerData(c, Qt::Horizontal).toString(), messageHeadings[c]);
            QCOMPARE(messages.flags(messages.index(r, c)).testFlag(Qt::ItemIsEditable), c == 1);
        }
    // A read-only cell takes no text.
    auto& writable = const_cast<MessageRowsModel&>(messages);
    QVERIFY(!writable.setData(writable.index(3, 0), QStringLiteral("9")));
    QVERIFY(!writable.setData(writable.index(3, 2), QStringLiteral("9")));
}

// The first pixel of a column counts as the border of the column on its left: x = 270 still hits
// column 0 and 271 is the first to hit column 1. There is no such pixel after the last column, so
// 569 hits and 570 misses. After scrolling, rows are counted from the top one: row 2 in view with
// row 10 on top is row 12.
void EditorsTest::hitTestCell_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("scrollTo");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("rowInView"); // y = middle of that row in view; -1: below the last row
    QTest::addColumn<bool>("hit");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Icon columns 270, 60, 60, 60, 60, 60: borders at 270, 330, 390, 450, 510; end at 570.
    QTest::newRow("first pixel") << Layout::Icon << 0 << 0 << 0 << true << 0 << 0;
    QTest::newRow("border 0|1 is column 0") << Layout::Icon << 0 << 270 << 0 << true << 0 << 0;
    QTest::newRow("right of the border is column 1")
        << Layout::Icon << 0 << 271 << 0 << true << 0 << 1;
    QTest::newRow("border 4|5 is column 4") << Layout::Icon << 0 << 510 << 0 << true << 0 << 4;
    QTest::newRow("last pixel") << Layout::Icon << 0 << 569 << 0 << true << 0 << 5;
    QTest::newRow("right of the last column") << Layout::Icon << 0 << 570 << 0 << false << 0 << 0;
    QTest::newRow("below the only row") << Layout::Icon << 0 << 300 << -1 << false << 0 << 0;
    QTest::newRow("message row 3 value") << Layout::Message << 0 << 300 << 3 << true << 3 << 1;
    QTest::newRow("scrolled: top row is 10")
        << Layout::Message << 10 << 450 << 0 << true << 10 << 2;
    QTest::newRow("scrolled: border 1|2") << Layout::Message << 10 << 400 << 2 << true << 12 << 1;
}

void EditorsTest::hitTestCell()
{
    QFETCH(Layout, layout);
    QFETCH(int, scrollTo);
    QFETCH(int, x);
    QFETCH(int, rowInView);
    QFETCH(bool, hit);
    QFETCH(int, row);
    QFETCH(int, column);
    Rig rig(layout);
    // Low enough that the 25 rows do not fit, so row 10 can really be scrolled to the top.
    rig.list->setFixedHeight(200); // a page of a few rows
    QVERIFY(QTest::qWaitForWindowExposed(&rig.host));
    if (scrollTo > 0)
        rig.list->scrollTo(rig.model->index(scrollTo, 0), QAbstractItemView::PositionAtTop);
    const int top = rig.list->rowAt(0);
    QCOMPARE(top, scrollTo);
    const int lastRow = rig.model->rowCount() - 1;
    // For a miss below the table, y is placed two pixels beyond the end of the last row. Otherwise
    // it is the middle of the wanted row, clear of the horizontal grid lines.
    const int y = rowInView < 0
                      ? rig.list->rowViewportPosition(lastRow) + rig.list->rowHeight(0) + 2
                      : rig.list->rowViewportPosition(top + rowInView) + rig.list->rowHeight(0) / 2;
    // No valid cell has this index, so a hit that forgot to set its results cannot pass as row 0
    // or column 0. After a miss the two values are not examined.
    int gotRow = -7;
    int gotColumn = -7;
    QCOMPARE(rig.list->HitTestCell(QPoint(x, y), gotRow, gotColumn), hit);
    if (hit) {
        QCOMPARE(gotRow, row);
        QCOMPARE(gotColumn, column);
    }
    // A view without cells has nothing to hit.
    RecordView empty;
    QVERIFY(!empty.HitTestCell(QPoint(x, y), gotRow, gotColumn));
}

namespace {

QPushButton* dialogButton(QDialog& dialog, int id)
{
    return dialog.findChild<QPushButton*>(controlName(id));
}

QLineEdit* dialogEdit(QDialog& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(controlName(id));
}

} // namespace

void EditorsTest::recordEditorShowsNumber()
{
    ScriptedUiPrompter prompter;
    RecordListEditor editor;
    editor.setValues(6, QString()); // five records in the list
    QString shownNumber;
    bool readOnly = false;
    prompter.dialogScripts.push_back([&](QDialog& dialog) {
        shownNumber = dialogEdit(dialog, ids::kNumberEdit)->text();
        readOnly = dialogEdit(dialog, ids::kNumberEdit)->isReadOnly();
        QTest::keyClicks(dialogEdit(dialog, ids::kDescriptionEdit), QStringLiteral("logo"));
        QTest::mouseClick(dialogButton(dialog, ids::kOk), Qt::LeftButton);
        return dialog.result();
    });
    QCOMPARE(editor.DoModal(prompter), int(QDialog::Accepted));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Message List Edit"));
    QCOMPARE(shownNumber, QStringLiteral("6"));
    QVERIFY(readOnly);
    QCOMPARE(editor.number(), 6u);
    QCOMPARE(editor.description(), QStringLiteral("logo"));
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(editor.findChild<QLabel*>(controlName(ids::kNumberLabel))->text(),
             QStringLiteral("Icon/Message Number"));
    QCOMPARE(editor.findChild<QLabel*>(controlName(ids::kDescriptionLabel))->text(),
             QStringLiteral("Description(8bytes)"));
    QCOMPARE(dialogButton(editor, ids::kCancel)->text(), QStringLiteral("Cancel"));
}

void EditorsTest::recordEditorRefusesOutOfRange()
{
    ScriptedUiPrompter prompter;
    RecordListEditor editor;
    editor.setValues(2049, QStringLiteral("old")); // 2048 records in the list
    bool openAfterOk = false;
    prompter.dialogScripts.push_back([&](QDialog& dialog) {
        QLineEdit* description = dialogEdit(dialog, ids::kDescriptionEdit);
        description->clear();
        QTest::keyClicks(description, QStringLiteral("new"));
        QTest::mouseClick(dialogButton(dialog, ids::kOk), Qt::LeftButton);
        openAfterOk = dialog.isVisible();
        QTest::mouseClick(dialogButton(dialog, ids::kCancel), Qt::LeftButton);
        return dialog.result();
    });
    QCOMPARE(editor.DoModal(prompter), int(QDialog::Rejected));
    QVERIFY(openAfterOk);
    QCOMPARE(prompter.messages,
             QStringList{QStringLiteral("Please enter an integer between 1 and 2048.")});
    QCOMPARE(editor.number(), 2049u);
    QCOMPARE(editor.description(), QStringLiteral("old"));
}

void EditorsTest::recordEditorCancelKeepsMembers()
{
    ScriptedUiPrompter prompter;
    RecordListEditor editor;
    editor.setValues(3, QStringLiteral("keep"));
    prompter.dialogScripts.push_back([&](QDialog& dialog) {
        QTest::keyClicks(dialogEdit(dialog, ids::kDescriptionEdit), QStringLiteral("xx"));
        QTest::mouseClick(dialogButton(dialog, ids::kCancel), Qt::LeftButton);
        return dialog.result();
    });
    QCOMPARE(editor.DoModal(prompter), int(QDialog::Rejected));
    QCOMPARE(editor.description(), QStringLiteral("keep"));
    QCOMPARE(editor.number(), 3u);
}

void EditorsTest::preview_data()
{
    // Calls in order, separated by '|'; "pic" is a red picture on disk, "bad" a file that
    // is not a picture. The expected centre colour of the preview afterwards.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QColor>("centre");
    QTest::newRow("picture stretched")
        << QStringLiteral("pic") << QStringLiteral("pic") << QColor(Qt::red);
    QTest::newRow("\"0\" leaves it")
        << QStringLiteral("pic|0") << QStringLiteral("pic") << QColor(Qt::red);
    // Splitting "pic|" gives "pic" and an empty string, so the last call is ShowPreview with an
    // empty path. That clears the picture, whereas "0" keeps the one shown before.
    QTest::newRow("empty clears") << QStringLiteral("pic|") << QString() << QColor(Qt::white);
    // The path moves on to the unreadable file even though nothing can be drawn from it, so path()
    // tells what was asked for and not what is visible.
    QTest::newRow("unreadable is blank")
        << QStringLiteral("pic|bad") << QStringLiteral("bad") << QColor(Qt::white);
    QTest::newRow("\"0\" at start") << QStringLiteral("0") << QString() << QColor(Qt::white);
}

void EditorsTest::preview()
{
    QFETCH(QString, calls);
    QFETCH(QString, expectedPath);
    QFETCH(QColor, centre);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pic = dir.filePath(QStringLiteral("red.png"));
    QImage red(16, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(pic));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    {
        // The inner scope closes the file before the preview opens it, so the text has been
        // written out by then.
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // Turns the short names into real paths. Any other text passes through unchanged, which is how
    // "0" and the empty string reach the widget as they are.
    auto resolve = [&](const QString& name) {
        return name == QLatin1String("pic") ? pic : name == QLatin1String("bad") ? bad : name;
    };

    PreviewWidget preview;
    QCOMPARE(preview.size(), QSize(760, 300));
    for (const QString& call : calls.split(QLatin1Char('|')))
        preview.ShowPreview(resolve(call));
    QCOMPARE(preview.path(), resolve(expectedPath));
    // grab() draws the widget into a pixmap without showing it, so this test needs no window.
    const QImage shot = preview.grab().toImage();
    QCOMPARE(shot.size(), QSize(760, 300));
    QCOMPARE(QColor(shot.pixel(380, 150)), centre);
    // Stretched over the whole page, corner to corner.
    QCOMPARE(QColor(shot.pixel(2, 2)), centre);
    // The picture is 16x8, twice as wide as high. Scaled with its proportions kept it would be
    // 600x300 and leave (760 - 600) / 2 = 80 white pixels on either side. Red two pixels from
    // opposite corners therefore proves that it was stretched to the full area.
    QCOMPARE(QColor(shot.pixel(757, 297)), centre);
}

QTEST_MAIN(EditorsTest)
#include "editors_test.moc"
