// SPDX-License-Identifier: MIT
#include "ui/iconsizemodel.h"

#include "flash/flashmap.h"

#include <algorithm>

namespace tessarom {

// Keeps a copy of a build's stored icons, sorted by size, and serves it as a read-only table.
// setReport replaces the list inside a model reset; the table functions, iconAt and rowOf then
// read that one vector, so a row number is an index into it. Row numbers therefore hold only until
// the next report, while icon numbers identify the icon itself.
IconSizeModel::IconSizeModel(QObject* parent) : QAbstractTableModel(parent) {}

void IconSizeModel::setReport(const BuildReport& report)
{
    beginResetModel();
    m_icons.clear();
    // Icons that are not stored get no row, so a row number is not an index into report.icons.
    for (const IconReport& icon : report.icons)
        if (icon.stored())
            m_icons.push_back(icon);
    // Stable, so equal sizes keep the report's order: icons 1, 2, 3 of 200, 500 and 200 bytes
    // become 2, 1, 3.
    std::stable_sort(m_icons.begin(), m_icons.end(),
                     [](const IconReport& a, const IconReport& b) { return a.size > b.size; });
    endResetModel();
}

int IconSizeModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_icons.size());
}

int IconSizeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant IconSizeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const IconReport& icon = m_icons[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == kDescription || index.column() == kFormat
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kIcon:
        return icon.number;
    case kDescription:
        return icon.description;
    case kBytes:
        return groupedNumber(icon.size);
    case kAddress:
        // The prefix is added after the upper-casing, so the x stays small: 0x1A00.
        return QStringLiteral("0x%1").arg(QString::number(icon.address(), 16).toUpper());
    case kPixels:
        return QStringLiteral("%1 x %2").arg(icon.width).arg(icon.height);
    case kFormat:
        return icon.mono ? QStringLiteral("1 bit") : QStringLiteral("RGB565");
    default:
        return {};
    }
}

QVariant IconSizeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles stand in the order of the Column enum; a change to one needs the same change in
    // the other.
    static const char* const kTitles[kColumnCount] = {"Icon",    "Description", "Bytes",
                                                      "Address", "Pixels",      "Format"};
    return section >= 0 && section < kColumnCount ? QString::fromLatin1(kTitles[section])
                                                  : QVariant();
}

int IconSizeModel::iconAt(int row) const
{
    // Row -1, as an invalid index gives, ends up here as 0.
    return row >= 0 && row < rowCount() ? m_icons[static_cast<std::size_t>(row)].number : 0;
}

int IconSizeModel::rowOf(int icon) const
{
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        if (m_icons[i].number == icon)
            return static_cast<int>(i);
    return -1;
}

} // namespace tessarom
