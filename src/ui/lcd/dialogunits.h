// SPDX-License-Identifier: MIT
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace tessarom {

// Dialog units of a font, as dialog resources measure their layout: a horizontal unit is a
// quarter of the font's average letter width, a vertical unit an eighth of its height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFontMetrics& metrics)
        : m_baseX(averageLetterWidth(metrics)), m_baseY(metrics.height())
    {
    }

    int x(int units) const { return (units * m_baseX + 2) / 4; }
    int y(int units) const { return (units * m_baseY + 4) / 8; }
    QRect rect(int left, int top, int width, int height) const
    {
        return QRect(x(left), y(top), x(width), y(height));
    }

private:
    static int averageLetterWidth(const QFontMetrics& metrics)
    {
        const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    }

    int m_baseX;
    int m_baseY;
};

} // namespace tessarom
