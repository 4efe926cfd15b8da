// SPDX-License-Identifier: MIT
#include "ui/previewwidget.h"

#include "app/inputfile.h"
#include "pictures/readerchecks.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace tessarom {

namespace {

// The largest picture file the readers take, in any format.
constexpr qint64 kMaxPreviewFileSize = kMaxJpegFileSize;

} // namespace

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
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
    // Read as the picture readers read: a FIFO or a device named as the picture would block
    // the paint, or never end it.
    QByteArray bytes;
    QImage image;
    if (readInputFile(m_path, kMaxPreviewFileSize, QStringLiteral("a previewed picture"), bytes,
                      nullptr)) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, QFileInfo(m_path).suffix().toLatin1());
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);
        image = reader.read();
    }
    if (!image.isNull()) {
        painter.drawImage(rect(), image);
        return;
    }
    // The look of a picture that cannot be shown: a thin grey frame, no message.
    painter.setPen(Qt::lightGray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tessarom
