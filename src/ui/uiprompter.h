// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"

#include <QString>
#include <QStringList>

class QDialog;

namespace tessarom {

// Every modal interaction of the front end goes through this, so tests can answer the
// dialogs without a modal loop. message() and question() come from Prompter.
class UiPrompter : public Prompter
{
public:
    // A save dialog with a Qt filter ("Binary(*.bin);;Inter Hex(*.hex)"), opening in
    // directory (empty: the platform's choice). Returns the full path, empty on Cancel;
    // *selectedType receives the 1-based index of the chosen filter.
    virtual QString getSaveFileName(const QString& filter, const QString& directory,
                                    int* selectedType) = 0;
    // An open dialog in directory; initialName pre-fills the name field (e.g. "*.bmp").
    // Empty on Cancel.
    virtual QString getOpenFileName(const QString& filter, const QString& directory,
                                    const QString& initialName) = 0;
    // A folder browser; empty on Cancel.
    virtual QString getExistingDirectory(const QString& title) = 0;
    // Runs dialog modally; returns QDialog::Accepted or QDialog::Rejected.
    virtual int execDialog(QDialog& dialog) = 0;
    // A question whose buttons are acceptLabel (the default) and Cancel; true for acceptLabel.
    virtual bool confirm(const QString& text, const QString& caption, const QString& acceptLabel)
    {
        Q_UNUSED(acceptLabel);
        return question(text, caption);
    }
};

} // namespace tessarom
