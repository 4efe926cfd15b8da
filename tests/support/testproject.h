// SPDX-License-Identifier: MIT
#pragma once

#include "filehelpers.h"
#include "picturefiles.h"
#include "project/parameterimage.h"

#include <QFile>
#include <memory>

namespace tessarom::test {

// A project folder: pictures under root(), the parameter file saved as raw bytes.
class TestProject
{
public:
    TestProject() { m_image->setIconCount(0); }

    ParameterImage& image() { return *m_image; }
    const PictureFolder& folder() const { return m_folder; }
    QString root() const { return m_folder.root(); }

    // Icon n with picture "/pics/<name>" (written when bytes are given) at (x, y).
    void icon(int n, const QString& name, const QByteArray& bytes, std::uint16_t x = 0,
              std::uint16_t y = 0)
    {
        const QString rel = name.isEmpty() ? QString() : QStringLiteral("/pics/") + name;
        if (!bytes.isEmpty())
            m_folder.write(rel.mid(1), bytes);
        m_image->setIconNumber(n, static_cast<std::uint16_t>(n));
        m_image->setIconPicturePath(n, rel);
        m_image->setIconXS(n, x);
        m_image->setIconYS(n, y);
        if (n > m_image->IconCount())
            m_image->setIconCount(static_cast<std::uint16_t>(n));
    }

    QString save(const QString& name = QStringLiteral("varnholt.pa")) const
    {
        const QString path = m_folder.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(m_image->bytes().data()),
                static_cast<qint64>(m_image->bytes().size()));
        return path;
    }

private:
    PictureFolder m_folder;
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
};

// RGB565 worked out here from the format description, apart from the code under test.
inline std::uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace tessarom::test
