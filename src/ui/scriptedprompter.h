// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiprompter.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

namespace tessarom {

// Answers every dialog from queues and records each call, so tests never block.
// An empty queue answers like Cancel (empty path, Rejected); questions then answer
// defaultAnswer.
class ScriptedUiPrompter : public UiPrompter
{
public:
    struct SaveAnswer
    {
        QString path; // empty: Cancel
        int type = 1; // 1-based filter index
    };
    // Drives the dialog inside execDialog (set controls, then accept() or reject()) and
    // returns the result; the dialog is shown (not modal) while the script runs.
    using DialogScript = std::function<int(QDialog&)>;

    void message(const QString& text) override;
    bool question(const QString& text, const QString& caption) override;
    // Recorded as a message; answered from actionAnswers (empty: OK).
    bool messageWithAction(const QString& text, const QString& action) override;
    QString getSaveFileName(const QString& filter, const QString& directory,
                            int* selectedType) override;
    QString getOpenFileName(const QString& filter, const QString& directory,
                            const QString& initialName) override;
    QString getExistingDirectory(const QString& title) override;
    int execDialog(QDialog& dialog) override;
    // Recorded in choices as "caption|text|button,button"; answered from choiceAnswers (empty:
    // -1, the box closed).
    int choose(const QString& text, const QString& caption, const QStringList& buttons,
               int defaultButton = 0) override;

    std::deque<bool> questionAnswers;
    std::deque<bool> actionAnswers; // true: the action button of messageWithAction
    bool defaultAnswer = true;
    std::deque<SaveAnswer> saveAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> directoryAnswers;
    std::deque<DialogScript> dialogScripts;
    std::deque<int> choiceAnswers;

    QStringList messages;  // texts
    QStringList questions; // "caption|text"
    QStringList actions;   // the action buttons offered with messages
    QStringList choices;   // "caption|text|buttons" of each choose()
    QStringList calls;     // every call in order: "message|..", "question|..", "save|filter", ...
    QStringList fileDialogDirectories; // the directory each save or open dialog opened in
};

} // namespace tessarom
