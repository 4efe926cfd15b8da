// SPDX-License-Identifier: MIT
#include "ui/recordlisteditor.h"

#include "app/prompter.h"
#include "project/recordediting.h"
#include "ui/controlids.h"
#include "ui/lcd/dialogunits.h"
#include "ui/uiprompter.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace tessarom {

namespace {

// "%u" as the data exchange reads it: optional blanks, decimal digits, optional blanks.
bool parseUnsigned(const QString& text, unsigned& value)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // Parsed in 64 bits so that a value just too large for unsigned is noticed: 4294967296 is
    // refused here rather than wrapping to 0. Longer digit strings that overflow 64 bits clear ok.
    const qulonglong parsed = match.captured(1).toULongLong(&ok);
    if (!ok || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<unsigned>(parsed);
    return true;
}

QLabel* label(const QString& text, int id, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(controlName(id));
    return label;
}

} // namespace

RecordListEditor::RecordListEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(controlName(ids::kDialogRecordEditor));
    setWindowTitle(QStringLiteral("Message List Edit"));
    // The font is set before the controls are made, so they inherit it and their size hints are
    // measured in the same font as the dialog units.
    QFont resourceFont = font();
    resourceFont.setPointSize(kFontPointSize);
    setFont(resourceFont);

    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(controlName(ids::kNumberEdit));
    m_numberEdit->setReadOnly(true);
    m_descriptionEdit = new QLineEdit(this);
    m_descriptionEdit->setObjectName(controlName(ids::kDescriptionEdit));
    // The description is stored in 8 characters: longer text cannot be typed or pasted.
    m_descriptionEdit->setMaxLength(editing::kMaxDescriptionLength);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(controlName(ids::kOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(controlName(ids::kCancel));
    // accept is overridden to validate first, so OK closes the dialog only when the values pass.
    connect(ok, &QPushButton::clicked, this, &RecordListEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &RecordListEditor::reject);

    // The resource's layout in dialog units of its 16-point font; a label's text may run
    // past its box, and the dialog widens for a caption that would not show whole.
    const DialogUnits du{QFontMetrics(resourceFont)};
    // With fitText the box may grow to the widget's size hint but never shrinks below the given
    // width.
    auto place = [](QWidget* widget, const QRect& box, bool fitText) {
        QRect r = box;
        if (fitText)
            r.setWidth(std::max(r.width(), widget->sizeHint().width()));
        widget->setGeometry(r);
    };
    place(label(QStringLiteral("Icon/Message Number"), ids::kNumberLabel, this),
          du.rect(19, 16, 77, 8).adjusted(0, 0, 0, du.y(2)), true);
    place(m_numberEdit, du.rect(20, 30, 55, 14), false);
    place(label(QStringLiteral("Description(8bytes)"), ids::kDescriptionLabel, this),
          du.rect(19, 49, 77, 8).adjusted(0, 0, 0, du.y(2)), true);
    place(m_descriptionEdit, du.rect(20, 62, 107, 14), false);
    place(ok, du.rect(16, 91, 50, 14), false);
    place(cancel, du.rect(73, 91, 50, 14), false);
    // Must follow the last place call: the width is the larger of 141 units and the rightmost
    // child's edge plus 8 units.
    int width = du.x(141);
    for (QWidget* child : findChildren<QWidget*>())
        width = std::max(width, child->geometry().right() + du.x(8));
    setFixedSize(width, du.y(120));
}

// setValues has to come before this, since the controls are filled from the members here. The
// prompter also replaces one given through setPrompter and stays set afterwards.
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
    // Both checks come before either member is written, so a failure changes nothing. An empty
    // text or "-1" fails the parse; "0" and "2049" parse but fail the range. The number field is
    // read-only, so a bad number comes from setValues, not from typing.
    unsigned number = 0;
    if (!parseUnsigned(m_numberEdit->text(), number)) {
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

// When validation fails the base accept is not called, so the dialog stays open with the typed
// description intact.
void RecordListEditor::accept()
{
    if (DoDataExchange(true))
        QDialog::accept();
}

} // namespace tessarom
