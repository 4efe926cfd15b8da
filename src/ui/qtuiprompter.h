// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiprompter.h"

#include <QPointer>

class QWidget;

namespace tessarom {

// The real dialogs: QMessageBox, QFileDialog. Message boxes are owned by the given parent
// (the main window) once it is set.
class QtUiPrompter : public UiPrompter
{
public:
    explicit QtUiPrompter(QWidget* parent = nullptr);
    void setParent(QWidget* parent);

    void message(const QString& text) override;
    bool question(const QString& text, const QString& caption) override;
    bool messageWithAction(const QString& text, const QString& action) override;
    QString getSaveFileName(const QString& filter, const QString& directory,
                            int* selectedType) override;
    QString getOpenFileName(const QString& filter, const QString& directory,
                            const QString& initialName) override;
    QString getExistingDirectory(const QString& title) override;
    int execDialog(QDialog& dialog) override;
    bool confirm(const QString& text, const QString& caption, const QString& acceptLabel) override;
    int choose(const QString& text, const QString& caption, const QStringList& buttons,
               int defaultButton = 0) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace tessarom
