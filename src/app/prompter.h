// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace tessarom {

// How the core tells the user something it must see. The core never opens a window:
// the GUI shows message boxes, the CLI prints to stderr, tests record the calls.
class Prompter
{
public:
    virtual ~Prompter() = default;
    // A message box with an OK button.
    virtual void message(const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const QString& text, const QString& caption) = 0;
    // A message box with an OK button and a second button named action; true when the
    // action button closed it. Where there is no such button the message alone is given.
    virtual bool messageWithAction(const QString& text, const QString& action)
    {
        (void)action;
        message(text);
        return false;
    }
};

// Records every call; answers questions with a preset value. For tests and headless use.
class RecordingPrompter : public Prompter
{
public:
    void message(const QString& text) override { messages.append(text); }
    bool question(const QString& text, const QString& caption) override
    {
        questions.append(caption + QLatin1Char('|') + text);
        return answer;
    }
    QStringList messages;
    QStringList questions;
    bool answer = true;
};

} // namespace tessarom
