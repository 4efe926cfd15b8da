// SPDX-License-Identifier: MIT
#include "ui/flashmapview.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace tessarom {

namespace {

// Paints a laid-out flash map at one uniform scale and tells which block lies under a widget
// point. The layout is kept in map units; painting, hit-testing and centreOf convert through
// scale(), so a tooltip names the block that is drawn at that spot. A new layout or highlight is
// only stored and a repaint requested. The height for a width and the size hint follow from the
// layout's proportions.
QRectF toRect(const MapRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

// Only the low 24 bits count: 0x12336699 gives the opaque colour 0x336699.
QColor colour(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF));
}

} // namespace

FlashMapView::FlashMapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashMapView"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlashMapView::setLayout(FlashMapLayout layout)
{
    m_layout = std::move(layout);
    // The size hint and heightForWidth depend on the layout, so the parent layout has to ask for
    // them again.
    updateGeometry();
    update();
}

void FlashMapView::setHighlight(int icon)
{
    m_highlight = icon;
    update();
}

// A 1000 x 500 map in a 500 x 200 widget gives min(0.5, 0.4) = 0.4. An empty layout gives 1, which
// avoids a division by zero.
double FlashMapView::scale() const
{
    // The whole map in view: as wide as the widget unless its height runs out first.
    if (m_layout.width <= 0)
        return 1.0;
    const double across = width() / m_layout.width;
    return m_layout.height > 0 ? std::min(across, height() / m_layout.height) : across;
}

int FlashMapView::heightForWidth(int width) const
{
    return m_layout.width > 0
               ? static_cast<int>(std::lround(m_layout.height * width / m_layout.width))
               : 0;
}

QSize FlashMapView::sizeHint() const
{
    const int w = static_cast<int>(m_layout.width * 0.8);
    return {w, heightForWidth(w)};
}

const MapBlock* FlashMapView::blockAt(const QPoint& pos) const
{
    const double s = scale();
    // The centre of the pixel is tested: at scale 0.5, pixel 10 is map position 21. A widget
    // without width or height has scale 0 and therefore no block.
    return s > 0 ? m_layout.blockAt((pos.x() + 0.5) / s, (pos.y() + 0.5) / s) : nullptr;
}

QPoint FlashMapView::centreOf(const MapBlock& block) const
{
    if (block.rects.empty())
        return {};
    // The widest of its rectangles: a small picture is a sliver in the whole-image grid.
    const MapRect& r =
        *std::max_element(block.rects.begin(), block.rects.end(),
                          [](const MapRect& a, const MapRect& b) { return a.width < b.width; });
    const double s = scale();
    return QPointF((r.x + r.width / 2) * s, (r.y + r.height / 2) * s).toPoint();
}

bool FlashMapView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (const MapBlock* block = blockAt(help->pos()))
            QToolTip::showText(help->globalPos(), block->title, this);
        else
            QToolTip::hideText();
        // Handled in both cases, so the base class does not process the tooltip event as well.
        return true;
    }
    return QWidget::event(e);
}

void FlashMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const double s = scale();
    // From here on coordinates are map units. Pens divide by the scale to keep their width on
    // screen: at 0.5 the frame pen is 2 units wide, which is 1 pixel.
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    for (const MapBlock& block : m_layout.blocks) {
        p.setBrush(colour(block.fill));
        for (const MapRect& r : block.rects)
            p.drawRect(toRect(r));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1 / s));
    for (const MapRect& r : m_layout.frames)
        p.drawRect(toRect(r));
    for (const MapSwatch& swatch : m_layout.swatches) {
        p.setBrush(colour(swatch.fill));
        p.drawRect(toRect(swatch.rect));
    }
    p.setBrush(Qt::NoBrush);
    QFont font = p.font();
    // In map units, so the text grows and shrinks with the map.
    font.setPixelSize(12);
    p.setPen(QColor(0x20, 0x20, 0x20));
    for (const MapText& text : m_layout.texts) {
        font.setBold(text.heading);
        p.setFont(font);
        p.drawText(QPointF(text.x, text.y), text.text);
    }
    // 0 means that no icon is outlined. The outline comes last so that fills, frames and text do
    // not cover it.
    if (m_highlight == 0)
        return;
    p.setPen(QPen(Qt::red, 2 / s));
    for (const MapBlock& block : m_layout.blocks)
        if (block.icon == m_highlight)
            for (const MapRect& r : block.rects)
                p.drawRect(toRect(r).adjusted(-1, -1, 1, 1));
}

} // namespace tessarom
