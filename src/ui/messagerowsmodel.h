// SPDX-License-Identifier: MIT
#pragma once

#include "session/recordcursor.h"
#include "ui/cellsmodel.h"

namespace tessarom {

// Message mode: 25 rows of byte index, value and mark; only the values can be edited.
class MessageRowsModel : public CellsModel
{
public:
    explicit MessageRowsModel(RecordCursor& cursor, QObject* parent = nullptr)
        : CellsModel(cursor, kMessageMode, 25,
                     {{QStringLiteral("Byte Index"), Qt::AlignHCenter, false},
                      {QStringLiteral("Value"), Qt::AlignHCenter, true},
                      {QStringLiteral("Mark"), Qt::AlignHCenter, false}},
                     parent)
    {
    }
};

} // namespace tessarom
