// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace tessarom {

// One pane of the LCD's status bar: asks for its preferred width but gives way down to
// nothing, eliding its text, so a narrow LCD keeps a window no wider than its screen.
class StatusPane : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPane(QWidget* parent = nullptr);

    void setPreferredWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_preferredWidth = 0;
};

} // namespace tessarom
