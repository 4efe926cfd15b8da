// SPDX-License-Identifier: MIT
#pragma once

#include "flash/flashmap.h"

#include <QWidget>

namespace tessarom {

// Paints a flash map, scaled to the widget's width; the block under the mouse names itself
// in a tooltip, and one icon's block can be outlined.
class FlashMapView : public QWidget
{
    Q_OBJECT
public:
    explicit FlashMapView(QWidget* parent = nullptr);

    void setLayout(FlashMapLayout layout);
    const FlashMapLayout& mapLayout() const { return m_layout; }
    void setHighlight(int icon);

    // The block shown at widget point pos, or nullptr.
    const MapBlock* blockAt(const QPoint& pos) const;
    // Where the middle of a block's widest rectangle lies in the widget.
    QPoint centreOf(const MapBlock& block) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    double scale() const;

    FlashMapLayout m_layout;
    int m_highlight = 0;
};

} // namespace tessarom
