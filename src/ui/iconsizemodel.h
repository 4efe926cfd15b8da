// SPDX-License-Identifier: MIT
#pragma once

#include "flash/buildreport.h"

#include <QAbstractTableModel>
#include <vector>

namespace tessarom {

// The stored icons of a build, largest first (equal sizes by number): icon, description,
// bytes, address, width x height, pixel format.
class IconSizeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        kIcon,
        kDescription,
        kBytes,
        kAddress,
        kPixels,
        kFormat,
        kColumnCount
    };

    explicit IconSizeModel(QObject* parent = nullptr);
    void setReport(const BuildReport& report);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The icon number of a row; 0 outside the rows.
    int iconAt(int row) const;
    // The row of an icon; -1 when it is not listed.
    int rowOf(int icon) const;

private:
    std::vector<IconReport> m_icons;
};

} // namespace tessarom
