// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QComboBox;

namespace tessarom {

// "Settings", dialog 134: the screen resolution as an index into the resolution table.
// The caller sets the index, runs OnInitDialog and the dialog, and reads the index
// after OK; it reads -1 when no item is selected.
class CSETTING : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDropDownItems = 12; // the drop-down list's height, in items

    explicit CSETTING(QWidget* parent = nullptr);

    // Selects the item m_selectedIndex in the combo box.
    void OnInitDialog();
    // true: the combo box's current selection into m_selectedIndex; false: the other way.
    void DoDataExchange(bool saveAndValidate);

    QComboBox* combo() const { return m_combo; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index) { m_selectedIndex = index; }

    void accept() override;

private:
    int m_selectedIndex = 0;
    void onSelChange(int index);
    int currentSelection() const;

    QComboBox* m_combo = nullptr;
};

} // namespace tessarom
