// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace tessarom {

class Prompter;
class UiPrompter;

// "Message List Edit": shows the number the new record will get and asks for its
// description. The caller sets both values, runs the dialog and reads them after OK.
class RecordListEditor : public QDialog
{
    Q_OBJECT
public:
    static constexpr unsigned kMinNumber = 1;
    static constexpr unsigned kMaxNumber = 2048;
    static constexpr int kFontPointSize = 16;

    explicit RecordListEditor(QWidget* parent = nullptr);

    void setValues(unsigned number, const QString& description)
    {
        m_number = number;
        m_description = description;
    }
    unsigned number() const { return m_number; }
    const QString& description() const { return m_description; }

    // Writes the members into the controls and runs the dialog through prompter.
    int DoModal(UiPrompter& prompter);
    // Where the range prompt goes when OK finds a number outside 1..2048.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    // Members into the controls (false) or, validated, controls into the members (true).
    // A failed validation prompts, leaves the members unchanged and returns false.
    bool DoDataExchange(bool saveAndValidate);

    void accept() override;

private:
    QString m_description;
    unsigned m_number = 0;
    QLineEdit* m_numberEdit = nullptr;
    QLineEdit* m_descriptionEdit = nullptr;
    Prompter* m_prompter = nullptr;
};

} // namespace tessarom
