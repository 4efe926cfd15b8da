// SPDX-License-Identifier: MIT
#include "ui/lcd/csetting.h"

#include "lcd/screentable.h"
#include "ui/controlids.h"
#include "ui/lcd/dialogunits.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace tessarom {

// Builds the dialog with fixed geometry instead of a layout; the combo shows its first item until
// OnInitDialog applies the caller's index.
CSETTING::CSETTING(QWidget* parent) : QDialog(parent)
{
    setObjectName(controlName(ids::kDialogSettings));
    setWindowTitle(QStringLiteral("Settings"));

    auto* label = new QLabel(QStringLiteral("Screen Pixel Resolution:"), this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(controlName(ids::kResolutionCombo));
    // A plain drop-down list: only the twenty resolutions can be chosen.
    m_combo->setEditable(false);
    m_combo->setMaxVisibleItems(kDropDownItems);
    // Items go in by ascending type, so an item's index is its LCD type.
    for (int type = 0; type < kLcdTypeCount; ++type)
        m_combo->addItem(screenLabel(type));
    label->setBuddy(m_combo);

    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName(controlName(ids::kOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName(controlName(ids::kCancel));
    // Enter still presses OK while Cancel has the focus.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSETTING::accept);
    connect(cancel, &QPushButton::clicked, this, &CSETTING::reject);

    // The resource's layout in dialog units of the dialog's font; texts may run wider.
    const DialogUnits du(fontMetrics());
    const QRect labelRect = du.rect(37, 14, 90, 17);
    label->setGeometry(
        labelRect.adjusted(0, 0, std::max(0, label->sizeHint().width() - labelRect.width()), 0));
    QRect comboRect = du.rect(143, 14, 139, 12);
    // Moving the left edge keeps the right one, so a wide label narrows the combo box: 143 + 139 +
    // 35 gives the 317 units of the dialog's width.
    comboRect.setLeft(std::max(comboRect.left(), label->geometry().right() + du.x(4)));
    comboRect.setHeight(m_combo->sizeHint().height());
    m_combo->setGeometry(comboRect);
    ok->setGeometry(du.rect(206, 163, 50, 14));
    cancel->setGeometry(du.rect(260, 163, 50, 14));
    setFixedSize(std::max(du.x(317), comboRect.right() + du.x(35)), du.y(184));

    // Connected after the filling, whose first item changes the current index.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CSETTING::onSelChange);
}

void CSETTING::OnInitDialog()
{
    DoDataExchange(false);
}

void CSETTING::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_selectedIndex = currentSelection();
        return;
    }
    // Unblocked, an index of 25 would deselect the combo box and onSelChange would overwrite
    // m_selectedIndex with -1.
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(
        m_selectedIndex >= 0 && m_selectedIndex < m_combo->count() ? m_selectedIndex : -1);
}

void CSETTING::accept()
{
    // Stored before the dialog closes, so whoever acts on accepted() reads the final index.
    DoDataExchange(true);
    QDialog::accept();
}

// Follows each choice at once, so Cancel does not bring back the caller's index.
void CSETTING::onSelChange(int index)
{
    m_selectedIndex = index;
}

int CSETTING::currentSelection() const
{
    return m_combo->currentIndex();
}

} // namespace tessarom
