// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace tessarom {

// The preview of the current picture file: the file named by the last ShowPreview call,
// stretched to the widget (760 x 300 pixels where there is room) and decoded each time it paints.
class PreviewWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 300;
    // It gives way down to this on small screens.
    static constexpr int kMinWidth = 480;
    static constexpr int kMinHeight = 190;

    explicit PreviewWidget(QWidget* parent = nullptr);

    // "0" (no picture) leaves the preview as it is; an empty path clears it.
    void ShowPreview(const QString& path);
    const QString& path() const { return m_path; }
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};

} // namespace tessarom
