// SPDX-License-Identifier: MIT
#include "ui/scriptedprompter.h"

#include <QDialog>

namespace tessarom {

namespace {
// Hands out queued answers oldest first for the methods that return one. An empty queue gives
// fallback, so a test that queues too few answers gets a fixed reply instead of an invalid
// front().
template <typename T> T takeFront(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // Taken out first, because pop_front() destroys the element that front() refers to.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace

void ScriptedUiPrompter::message(const QString& text)
{
    messages.append(text);
    calls.append(QStringLiteral("message|") + text);
}

bool ScriptedUiPrompter::messageWithAction(const QString& text, const QString& action)
{
    // message() makes the entries in messages and calls, so calls shows "message|text" and the
    // action label goes to actions alone.
    message(text);
    actions.append(action);
    return takeFront(actionAnswers, false);
}

bool ScriptedUiPrompter::question(const QString& text, const QString& caption)
{
    questions.append(caption + QLatin1Char('|') + text);
    calls.append(QStringLiteral("question|") + caption + QLatin1Char('|') + text);
    return takeFront(questionAnswers, defaultAnswer);
}

QString ScriptedUiPrompter::getSaveFileName(const QString& filter, const QString& directory,
                                            int* selectedType)
{
    calls.append(QStringLiteral("save|") + filter);
    fileDialogDirectories.append(directory);
    const SaveAnswer answer = takeFront(saveAnswers, SaveAnswer{});
    // On Cancel the caller's variable keeps its value; selectedType may be null.
    if (selectedType && !answer.path.isEmpty())
        *selectedType = answer.type;
    return answer.path;
}

QString ScriptedUiPrompter::getOpenFileName(const QString& filter, const QString& directory,
                                            const QString& initialName)
{
    calls.append(QStringLiteral("open|") + filter + QLatin1Char('|') + initialName);
    fileDialogDirectories.append(directory);
    return takeFront(openAnswers, QString());
}

QString ScriptedUiPrompter::getExistingDirectory(const QString& title)
{
    calls.append(QStringLiteral("directory|") + title);
    return takeFront(directoryAnswers, QString());
}

int ScriptedUiPrompter::choose(const QString& text, const QString& caption,
                               const QStringList& buttons, int defaultButton)
{
    // Closing the box is the reply to an empty queue, so the default button has no effect here.
    Q_UNUSED(defaultButton);
    // Caption "Exit", text "Save?" and buttons Yes and No give "Exit|Save?|Yes,No".
    const QString call =
        caption + QLatin1Char('|') + text + QLatin1Char('|') + buttons.join(QLatin1Char(','));
    choices.append(call);
    calls.append(QStringLiteral("choose|") + call);
    return takeFront(choiceAnswers, -1);
}

int ScriptedUiPrompter::execDialog(QDialog& dialog)
{
    calls.append(QStringLiteral("dialog|") + dialog.windowTitle());
    DialogScript script = takeFront(dialogScripts, DialogScript{});
    // An empty std::function tests false, whether it is the fallback or was queued that way.
    if (!script) {
        dialog.reject();
        return QDialog::Rejected;
    }
    dialog.show();
    // The script's return value is the result; dialog.result() is not consulted.
    const int result = script(dialog);
    dialog.hide();
    return result;
}

} // namespace tessarom
