// SPDX-License-Identifier: MIT
#include "ui/qtuiprompter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tessarom {

// Shows modal message boxes and file dialogs and turns the user's answer into a plain return
// value. Each box lives on the stack for one call, and exec blocks until it is closed. Message
// boxes and the folder dialog use m_parent, while the open and save dialogs have no parent.
// m_parent is a QPointer, so if that widget is destroyed later boxes simply have no parent.
QtUiPrompter::QtUiPrompter(QWidget* parent) : m_parent(parent) {}

void QtUiPrompter::setParent(QWidget* parent)
{
    m_parent = parent;
}

void QtUiPrompter::message(const QString& text)
{
    // A plain message box takes the application's name as its caption.
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}

bool QtUiPrompter::messageWithAction(const QString& text, const QString& action)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    QPushButton* button = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Compared by pointer, because exec's return value is not meaningful for a button added with
    // its own label.
    return box.clickedButton() == button;
}

bool QtUiPrompter::question(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // Closing the box with Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

bool QtUiPrompter::confirm(const QString& text, const QString& caption, const QString& acceptLabel)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    QPushButton* accept = box.addButton(acceptLabel, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(accept);
    box.exec();
    return box.clickedButton() == accept;
}

// Returns the index in buttons of the one pressed, whatever order the platform shows them in. With
// three labels, Escape gives 2, and a defaultButton of 5 falls back to the first. With an empty
// list Qt supplies its own OK button, which is not in added, so the result is -1.
int QtUiPrompter::choose(const QString& text, const QString& caption, const QStringList& buttons,
                         int defaultButton)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton*> added;
    for (const QString& label : buttons)
        added.append(box.addButton(label, added.isEmpty() ? QMessageBox::AcceptRole
                                                          : QMessageBox::ActionRole));
    if (!added.isEmpty()) {
        box.setDefaultButton(static_cast<QPushButton*>(added.value(defaultButton, added.front())));
        // Escape and the close box press the last, the one that changes nothing.
        box.setEscapeButton(added.back());
    }
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString QtUiPrompter::getSaveFileName(const QString& filter, const QString& directory,
                                      int* selectedType)
{
    QFileDialog dialog(nullptr, QString(), directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The type counts from 1 in the filter's order: with "A(*.a);;B(*.b)", choosing B gives 2. An
    // entry that is not found gives 0, and a cancelled dialog leaves *selectedType untouched.
    if (selectedType) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        *selectedType = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    }
    return dialog.selectedFiles().constFirst();
}

QString QtUiPrompter::getOpenFileName(const QString& filter, const QString& directory,
                                      const QString& initialName)
{
    QFileDialog dialog(nullptr, QString(), directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!initialName.isEmpty())
        dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtUiPrompter::getExistingDirectory(const QString& title)
{
    return QFileDialog::getExistingDirectory(m_parent, title);
}

// RecordListEditor::DoModal runs through here, so another UiPrompter can answer in place of a real
// dialog. The caller keeps ownership of the dialog.
int QtUiPrompter::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

} // namespace tessarom
