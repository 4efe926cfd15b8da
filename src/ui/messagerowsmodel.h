// SPDX-License-Identifier: MIT
#pragma once

#include "session/editorsession.h"
#include "ui/cellsmodel.h"

namespace tessarom {

// Message mode: 25 rows of byte index, value and mark; only the values can be edited.
class MessageRowsModel : public CellsModel
{
public:
    explicit MessageRowsModel(EditorSession& session, QObject* parent = nullptr)
        : CellsModel(session, 25,
                     {{QStringLiteral("Byte Index"), Qt::AlignHCenter, false},
                      {QStringLiteral("Value"), Qt::AlignHCenter, true},
                      {QStringLiteral("Mark"), Qt::AlignHCenter, false}},
                     EditorSession::kMessageColumns, parent)
    {
    }
};

} // namespace tessarom
