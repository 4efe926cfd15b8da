// SPDX-License-Identifier: MIT
#include "ui/caboutdlg.h"

#include "ui/appicon.h"
#include "ui/controlids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarom {

// Builds the modal-style About box: icon, text and OK button in one row inside margins. OK is the
// default button, so Enter accepts the dialog as a click does.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(controlName(ids::kDialogAbout));
    setWindowTitle(QString::fromUtf8("关于 TESSAROM"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(applicationIcon().pixmap(32, 32));
    auto* text = new QLabel(QString::fromUtf8("TESSAROM，1.1 版"), this);
    text->setObjectName(QStringLiteral("aboutText"));
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName(controlName(ids::kOk));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addWidget(text, 1);
    top->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(top);
    // Taken last, because the size hint counts only what the layout already holds. Each side is
    // raised on its own: a hint of 300 x 120 becomes 340 x 120.
    setFixedSize(sizeHint().expandedTo(QSize(340, 100)));
}

} // namespace tessarom
