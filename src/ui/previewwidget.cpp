// SPDX-License-Identifier: MIT
#include "ui/previewwidget.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace tessarom {

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
}

void PreviewWidget::ShowPreview(const QString& path)
{
    if (path == QLatin1String("0"))
        return;
    m_path = path;
    update();
}

void PreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_path.isEmpty())
        return;
    QImageReader reader(m_path);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (!image.isNull()) {
        painter.drawImage(rect(), image);
        return;
    }
    // The look of a picture that cannot be shown: a thin grey frame, no message.
    painter.setPen(Qt::lightGray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tessarom
