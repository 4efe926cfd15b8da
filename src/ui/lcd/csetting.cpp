// SPDX-License-Identifier: MIT
#include "ui/lcd/csetting.h"

#include "lcd/screentable.h"
#include "ui/controlids.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessarom {

CSETTING::CSETTING(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(ids::kDialogSettings));
    setWindowTitle(QStringLiteral("Settings"));

    auto* label = new QLabel(QStringLiteral("Screen Pixel Resolution:"), this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(ControlName(ids::kResolutionCombo));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(kLcdTypeCount);
    for (int type = 0; type < kLcdTypeCount; ++type)
        m_combo->addItem(ScreenLabel(type));
    m_combo->setMinimumWidth(200);

    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName(ControlName(ids::kOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName(ControlName(ids::kCancel));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSETTING::accept);
    connect(cancel, &QPushButton::clicked, this, &CSETTING::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_combo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(480, 220);

    connect(m_combo, &QComboBox::currentIndexChanged, this, &CSETTING::OnSelChange);
}

void CSETTING::OnInitDialog()
{
    DoDataExchange(false);
}

void CSETTING::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_selectedIndex = CurrentSelection();
        return;
    }
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(
        m_selectedIndex >= 0 && m_selectedIndex < m_combo->count() ? m_selectedIndex : -1);
}

void CSETTING::accept()
{
    DoDataExchange(true);
    QDialog::accept();
}

void CSETTING::OnSelChange(int index)
{
    m_selectedIndex = index;
}

int CSETTING::CurrentSelection() const
{
    // Text typed into the edit field selects the item it names exactly, else nothing.
    const QString typed = m_combo->currentText();
    const int current = m_combo->currentIndex();
    if (current >= 0 && m_combo->itemText(current) == typed)
        return current;
    return m_combo->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

} // namespace tessarom
