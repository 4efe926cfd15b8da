// SPDX-License-Identifier: MIT
#include "ui/recordlisteditor.h"

#include "app/prompter.h"
#include "ui/controlids.h"
#include "ui/uiprompter.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace tessarom {

namespace {

// "%u" as the data exchange reads it: optional blanks, decimal digits, optional blanks.
bool ParseUnsigned(const QString& text, unsigned& value)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qulonglong parsed = match.captured(1).toULongLong(&ok);
    if (!ok || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<unsigned>(parsed);
    return true;
}

QLabel* Label(const QString& text, int id, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(ControlName(id));
    return label;
}

} // namespace

RecordListEditor::RecordListEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(ids::kDialogRecordEditor));
    setWindowTitle(QStringLiteral("Message List Edit"));

    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(ControlName(ids::kNumberEdit));
    m_numberEdit->setReadOnly(true);
    m_descriptionEdit = new QLineEdit(this);
    m_descriptionEdit->setObjectName(ControlName(ids::kDescriptionEdit));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(ControlName(ids::kOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(ControlName(ids::kCancel));
    connect(ok, &QPushButton::clicked, this, &RecordListEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &RecordListEditor::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(QStringLiteral("Icon/Message Number"), ids::kNumberLabel, this), 0, 0);
    grid->addWidget(m_numberEdit, 1, 0);
    grid->addWidget(Label(QStringLiteral("Description(8bytes)"), ids::kDescriptionLabel, this), 2,
                    0);
    grid->addWidget(m_descriptionEdit, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0);
    // 141 dialog units across in the dialog's 16-point font: room for the whole caption.
    QFont resourceFont = font();
    resourceFont.setPointSize(16);
    setMinimumWidth(141 * QFontMetrics(resourceFont).averageCharWidth() / 4);
}

int RecordListEditor::DoModal(UiPrompter& prompter)
{
    m_prompter = &prompter;
    DoDataExchange(false);
    m_descriptionEdit->setFocus();
    return prompter.execDialog(*this);
}

bool RecordListEditor::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_descriptionEdit->setText(m_description);
        m_numberEdit->setText(QString::number(m_number));
        return true;
    }
    unsigned number = 0;
    if (!ParseUnsigned(m_numberEdit->text(), number)) {
        if (m_prompter)
            m_prompter->message(QStringLiteral("Please enter a positive integer."));
        return false;
    }
    if (number < kMinNumber || number > kMaxNumber) {
        if (m_prompter)
            m_prompter->message(QStringLiteral("Please enter an integer between 1 and 2048."));
        return false;
    }
    m_description = m_descriptionEdit->text();
    m_number = number;
    return true;
}

void RecordListEditor::accept()
{
    if (DoDataExchange(true))
        QDialog::accept();
}

} // namespace tessarom
