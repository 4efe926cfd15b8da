// SPDX-License-Identifier: MIT
#include "app/editstack.h"
#include "session/editorsession.h"
#include "ui/controlids.h"
#include "ui/ctessaromdlg.h"
#include "ui/previewwidget.h"
#include "ui/recordview.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace tessarom {

namespace {

// Keeps an action's enabled (and checked) state that of its button at every change, so a
// shortcut is live exactly while its button is.
class ButtonStateFollower : public QObject
{
public:
    ButtonStateFollower(QAction* action, QAbstractButton* button)
        : QObject(action), m_action(action), m_button(button)
    {
        button->installEventFilter(this);
        connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // EnabledChange also reaches the button when an ancestor is enabled or disabled.
        if (watched == m_button && e->type() == QEvent::EnabledChange)
            follow();
        return QObject::eventFilter(watched, e);
    }

private:
    void follow()
    {
        m_action->setEnabled(m_button->isEnabled());
        if (m_action->isCheckable())
            m_action->setChecked(m_button->isChecked());
    }

    QAction* m_action;
    QAbstractButton* m_button;
};

// A menu command that does what clicking its button does, when the button is enabled; like
// the click that takes the focus, it first runs before (which ends an open cell edit).
QAction* buttonCommand(QMenu* menu, const QString& text, const QKeySequence& keys,
                       QAbstractButton* button, const std::function<void()>& before)
{
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(button->isCheckable());
    QObject::connect(action, &QAction::triggered, button, [button, before] {
        if (!button->isEnabled())
            return;
        before();
        button->click();
    });
    new ButtonStateFollower(action, button);
    return action;
}

QString withKeys(const QString& tip, const QKeySequence& keys)
{
    return tip + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

} // namespace

void CTESSAROMDlg::buildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false);

    buildFileMenu();
    buildEditMenu();
    m_menuBar->addMenu(buildCommandMenu());

    QMenu* help = m_menuBar->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QString::fromUtf8("关于 TESSAROM(&A)..."));
    about->setObjectName(QStringLiteral("aboutCommand"));
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CTESSAROMDlg::onAbout);
    about->setShortcutContext(Qt::WindowShortcut);
    layout()->setMenuBar(m_menuBar);

    // F2 on the record list renames its entry.
    auto* renameEntry = new QAction(m_recordList);
    renameEntry->setObjectName(QStringLiteral("renameEntryCommand"));
    renameEntry->setShortcut(QKeySequence(Qt::Key_F2));
    renameEntry->setShortcutContext(Qt::WidgetShortcut);
    connect(renameEntry, &QAction::triggered, this, &CTESSAROMDlg::onRename);
    m_recordList->addAction(renameEntry);
}

void CTESSAROMDlg::buildEditMenu()
{
    QMenu* edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_undoAction = edit->addAction(QStringLiteral("&Undo"));
    m_undoAction->setObjectName(QStringLiteral("undoCommand"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undoAction, &QAction::triggered, this, [this] {
        endCellEditors(); // the typed text is one step, taken back first
        m_session->document().undo();
    });
    m_redoAction = edit->addAction(QStringLiteral("&Redo"));
    m_redoAction->setObjectName(QStringLiteral("redoCommand"));
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(m_redoAction, &QAction::triggered, this, [this] {
        endCellEditors();
        m_session->document().redo();
    });
    const auto updateEdit = [this] {
        const EditStack& edits = m_session->document().history();
        m_undoAction->setEnabled(edits.canUndo());
        m_undoAction->setText(edits.canUndo() ? QStringLiteral("&Undo %1").arg(edits.undoText())
                                              : QStringLiteral("&Undo"));
        m_redoAction->setEnabled(edits.canRedo());
        m_redoAction->setText(edits.canRedo() ? QStringLiteral("&Redo %1").arg(edits.redoText())
                                              : QStringLiteral("&Redo"));
    };
    connect(&m_session->document().history(), &EditStack::indexChanged, this, updateEdit);
    updateEdit();

    // Delete anywhere in the window, unless a text field takes the key first.
    edit->addSeparator();
    edit->setToolTipsVisible(true);
    QAction* rename = edit->addAction(QStringLiteral("Re&name..."));
    rename->setObjectName(QStringLiteral("renameCommand"));
    rename->setShortcutContext(Qt::WindowShortcut);
    rename->setToolTip(QStringLiteral("Change the selected record's short name (F2 on the list)"));
    connect(rename, &QAction::triggered, this, &CTESSAROMDlg::onRename);
    // Greyed in the open menu while there is no record to rename (none selected, or the one
    // shown was deleted); enabled again when the menu closes, as a press of it asks anyway.
    connect(edit, &QMenu::aboutToShow, this,
            [this, rename] { rename->setEnabled(m_session->cursor().canRenameRecord()); });
    connect(edit, &QMenu::aboutToHide, this, [rename] { rename->setEnabled(true); });
    QAction* remove = edit->addAction(QStringLiteral("&Delete"));
    remove->setObjectName(QStringLiteral("deleteCommand"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WindowShortcut);
    remove->setToolTip(withKeys(QStringLiteral("Delete the selected record"), remove->shortcut()));
    connect(remove, &QAction::triggered, this, &CTESSAROMDlg::OnDeleteRecord);
}

QMenu* CTESSAROMDlg::buildCommandMenu()
{
    auto* menu = new QMenu(QStringLiteral("&Commands"), this);
    struct Command
    {
        const char* text;
        QKeySequence keys;
        QAbstractButton* button;
        const char* objectName;
    };
    const Command commands[] = {
        {"&New Icon", QKeySequence(Qt::CTRL | Qt::Key_N), m_newButton, "newIconCommand"},
        {"&GET BIN", QKeySequence(Qt::CTRL | Qt::Key_B), m_getBinButton, "getBinCommand"},
        {"Show&LCD", QKeySequence(Qt::CTRL | Qt::Key_L), m_showLcdButton, "showLcdCommand"},
        {"MSG &MODE", QKeySequence(Qt::CTRL | Qt::Key_M), m_msgModeCheck, "msgModeCommand"},
        {"Screen&Set...", QKeySequence(), m_screenSetButton, "screenSetCommand"},
    };
    for (const Command& c : commands) {
        QAction* action = buttonCommand(menu, QString::fromLatin1(c.text), c.keys, c.button,
                                        [this] { endCellEditors(); });
        action->setObjectName(QString::fromLatin1(c.objectName));
    }
    menu->addSeparator();
    QAction* play = menu->addAction(QStringLiteral("&Play messages"));
    play->setObjectName(QStringLiteral("playMessagesCommand"));
    play->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(play, &QAction::triggered, this, [this] {
        endCellEditors();
        onPlayMessages();
    });
    return menu;
}

void CTESSAROMDlg::shareShortcuts(QWidget* window)
{
    QList<QKeySequence> own;
    for (const QAction* action : window->findChildren<QAction*>())
        own += action->shortcuts();
    QList<QAction*> commands;
    for (const QAction* menu : m_menuBar->actions())
        if (menu->menu())
            commands += menu->menu()->actions();
    for (QAction* action : commands) {
        const QList<QKeySequence> keys = action->shortcuts();
        // Delete takes away a record the other window does not show as selected.
        if (keys.isEmpty() || keys.contains(QKeySequence(QKeySequence::Delete)))
            continue;
        if (std::any_of(keys.begin(), keys.end(),
                        [&](const QKeySequence& k) { return own.contains(k); }))
            continue; // two actions for one key would make Qt run neither
        window->addAction(action);
    }
}

void CTESSAROMDlg::addToolTips()
{
    const QKeySequence none;
    const struct
    {
        QWidget* widget;
        const char* tip;
        QKeySequence keys;
    } tips[] = {
        {m_showLcdButton, "Show the virtual LCD", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {m_getBinButton, "Build the flash image and save it (message mode)",
         QKeySequence(Qt::CTRL | Qt::Key_B)},
        {m_screenSetButton, "Choose the screen resolution of the virtual LCD", none},
        {m_newButton, "Add an icon, or a message in message mode",
         QKeySequence(Qt::CTRL | Qt::Key_N)},
        {m_deleteButton, "Delete the selected record", QKeySequence(QKeySequence::Delete)},
        {m_msgModeCheck, "Switch between the icons and the messages",
         QKeySequence(Qt::CTRL | Qt::Key_M)},
        {m_syncCheck, "Send each selection to the connected device", none},
        {m_recordList, "The records: select one to show it", none},
        {m_list,
         "The selected record's fields: double-click a cell, or press F2 or Enter, to edit it",
         none},
        {m_rootEdit, "The folder the picture paths are relative to", none},
        {m_browseButton, "Choose the root directory", none},
        {m_logPane, "What the tool did", none},
        {m_preview, "The selected icon's picture", none},
    };
    for (const auto& t : tips) {
        const QString tip = QString::fromLatin1(t.tip);
        t.widget->setToolTip(t.keys.isEmpty() ? tip : withKeys(tip, t.keys));
    }
}

} // namespace tessarom
