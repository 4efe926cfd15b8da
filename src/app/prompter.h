// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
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
    // A question with these buttons, buttons[defaultButton] the default (Enter) and the last
    // the one that changes nothing, which Escape and the close box press; the index of the
    // button pressed, -1 when the box ended without one (the end of the program). Where there are
    // no such buttons, a Yes/No question stands in: Yes is the first button, No the last.
    virtual int choose(const QString& text, const QString& caption, const QStringList& buttons,
                       int defaultButton = 0)
    {
        (void)defaultButton;
        if (buttons.isEmpty())
            return -1;
        return question(text, caption) ? 0 : static_cast<int>(buttons.size()) - 1;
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
    int choose(const QString& text, const QString& caption, const QStringList& buttons,
               int defaultButton) override
    {
        choices.append(caption + QLatin1Char('|') + text + QLatin1Char('|') +
                       buttons.join(QLatin1Char('/')) + QLatin1Char('|') +
                       buttons.value(defaultButton));
        return choiceAnswers.isEmpty() ? defaultButton : choiceAnswers.takeFirst();
    }
    QStringList messages;
    QStringList questions;
    QStringList choices; // "caption|text|button/button|default button"
    bool answer = true;
    QList<int> choiceAnswers; // the buttons chosen, in order; then the default
};

} // namespace tessarom
