// SPDX-License-Identifier: MIT
#include "ui/lcd/statuspane.h"

#include <QPainter>
#include <QStyle>

namespace tessarom {

// Separates the width a pane asks for from the width it can be squeezed to, and paints the text
// itself so that what does not fit ends in an ellipsis.
StatusPane::StatusPane(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContentsMargins(2, 0, 2, 0);
}

void StatusPane::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

QSize StatusPane::sizeHint() const
{
    return QSize(m_preferredWidth, QLabel::sizeHint().height());
}

QSize StatusPane::minimumSizeHint() const
{
    // A QLabel's own minimum width would keep the layout from shrinking the pane below its text.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void StatusPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          shown, foregroundRole());
}

} // namespace tessarom
