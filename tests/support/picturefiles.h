// SPDX-License-Identifier: MIT
#pragma once

#include "bmpwriter.h"
#include "jpegwriter.h"
#include "picture.h"
#include "picturefile.h"
#include "pngwriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessarom::test {

// A temp folder to write test pictures into.
class PictureFolder
{
public:
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString root() const { return m_dir.path(); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QString p = path(name);
        QDir().mkpath(p.left(p.lastIndexOf(QLatin1Char('/'))));
        EXPECT_TRUE(picgen::writePictureFile(p, bytes).isEmpty()) << p.toStdString();
        return p;
    }

private:
    QTemporaryDir m_dir;
};

// A picture whose pixel (x, y) is red 8x, green 4y, blue 100: every pixel distinct enough.
inline picgen::Picture pattern(int w, int h, std::uint8_t alpha = 255)
{
    picgen::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y,
                  {static_cast<std::uint8_t>(8 * x), static_cast<std::uint8_t>(4 * y), 100, alpha});
    return p;
}

} // namespace tessarom::test
