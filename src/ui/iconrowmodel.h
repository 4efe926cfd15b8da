// SPDX-License-Identifier: MIT
#pragma once

#include "session/recordcursor.h"
#include "ui/cellsmodel.h"

namespace tessarom {

// Icon mode: one row of six columns. The picture cell has the "..." button, the five number
// columns the text editor.
class IconRowModel : public CellsModel
{
public:
    explicit IconRowModel(RecordCursor& cursor, QObject* parent = nullptr)
        : CellsModel(cursor, kIconMode, 1,
                     {{QStringLiteral("Picture file location"), Qt::AlignLeft, true},
                      {QStringLiteral("XS(2)"), Qt::AlignHCenter, true},
                      {QStringLiteral("YS(2)"), Qt::AlignHCenter, true},
                      {QStringLiteral("Height(2)"), Qt::AlignHCenter, true},
                      {QStringLiteral("Width(2)"), Qt::AlignHCenter, true},
                      {QStringLiteral("TYPE(1)"), Qt::AlignHCenter, true}},
                     parent)
    {
    }
};

} // namespace tessarom
