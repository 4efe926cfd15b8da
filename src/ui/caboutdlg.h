// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace tessarom {

// The About box, dialog 100.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace tessarom
