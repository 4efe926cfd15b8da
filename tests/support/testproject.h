// SPDX-License-Identifier: MIT
#pragma once

#include "filehelpers.h"
#include "picgen.h"
#include "picturefiles.h"
#include "project/parameterfile.h"
#include "project/parameterimage.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

namespace tessarom::test {

// Where a project's pictures are: in the project folder itself (the root the command line
// takes by default), or under a "Tessarom" root beside the parameter file, as the desktop
// tool is installed.
enum class ProjectLayout
{
    OneFolder,
    BesideRoot
};

// A project folder, removed with the object: the parameter file (path(), paramPath()) and
// outputs in the folder itself, pictures under root().
class TestProject
{
public:
    explicit TestProject(ProjectLayout layout = ProjectLayout::OneFolder)
        : m_rootName(layout == ProjectLayout::BesideRoot ? QStringLiteral("Tessarom/") : QString())
    {
        QDir(m_folder.root()).mkpath(m_rootName + QStringLiteral("pics"));
    }

    ParameterImage& image() { return *m_image; }
    const ParameterImage& image() const { return *m_image; }
    // The project folder, for the parameter file and outputs.
    const PictureFolder& folder() const { return m_folder; }
    QString dir() const { return m_folder.root(); }
    QString path(const QString& name) const { return m_folder.path(name); }
    QString paramPath() const { return path(QStringLiteral("varnholt.pa")); }
    // The pictures' root: a PicturePath "/pics/a.bmp" is root() + "/pics/a.bmp".
    QString root() const { return m_rootName.isEmpty() ? dir() : path(m_rootName.chopped(1)); }

    // Icon n with picture "/pics/<name>" (written when bytes are given) at (x, y).
    void icon(int n, const QString& name, const QByteArray& bytes, int x = 0, int y = 0)
    {
        const QString rel = name.isEmpty() ? QString() : QStringLiteral("/pics/") + name;
        if (!bytes.isEmpty())
            m_folder.write(m_rootName + rel.mid(1), bytes);
        m_image->setIconNumber(n, static_cast<std::uint16_t>(n));
        m_image->setIconPicturePath(n, rel);
        m_image->setIconXS(n, static_cast<std::uint16_t>(x));
        m_image->setIconYS(n, static_cast<std::uint16_t>(y));
        if (n > m_image->IconCount())
            m_image->setIconCount(static_cast<std::uint16_t>(n));
    }

    // Icon n described, with PicturePath picturePath, at (x, y), of w x h.
    void icon(int n, const QString& description, const QString& picturePath, int x, int y,
              int w = 0, int h = 0)
    {
        m_image->setIconNumber(n, static_cast<std::uint16_t>(n));
        m_image->setIconDescription(n, description);
        m_image->setIconPicturePath(n, picturePath);
        m_image->setIconXS(n, static_cast<std::uint16_t>(x));
        m_image->setIconYS(n, static_cast<std::uint16_t>(y));
        m_image->setIconPictureWidth(n, static_cast<std::uint16_t>(w));
        m_image->setIconPictureHeight(n, static_cast<std::uint16_t>(h));
        if (n > m_image->IconCount())
            m_image->setIconCount(static_cast<std::uint16_t>(n));
    }

    // bytes as the file name under root() ("pics/a.bmp"); returns its path.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        return m_folder.write(m_rootName + name, bytes);
    }

    // A 24-bit BMP of one colour under root()/pics; returns its PicturePath.
    QString picture(const QString& name, int w, int h, picgen::Rgba colour) const
    {
        QString rel = QStringLiteral("/pics/") + name;
        picgen::writePictureFile(root() + rel, picgen::bmp24(picgen::Picture(w, h, colour)));
        return rel;
    }

    void message(int m, const QString& description, const std::vector<int>& icons, int timer = 0)
    {
        m_image->setMessageNumber(m, static_cast<std::uint16_t>(m));
        m_image->setMessageDescription(m, description);
        m_image->setMessageTotalIcons(m, static_cast<std::uint8_t>(icons.size()));
        for (std::size_t k = 0; k < icons.size() && k < 20; ++k)
            m_image->setMessageIcon(m, static_cast<int>(k), static_cast<std::uint16_t>(icons[k]));
        m_image->setMessageTimerDuration(m, static_cast<std::uint16_t>(timer));
        if (m > m_image->MessageCount())
            m_image->setMessageCount(static_cast<std::uint16_t>(m));
    }

    // The parameter file as raw bytes, in the project folder; returns its path.
    QString save(const QString& name = QStringLiteral("varnholt.pa")) const
    {
        QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(m_image->bytes().data()),
                static_cast<qint64>(m_image->bytes().size()));
        return file;
    }

private:
    PictureFolder m_folder;
    QString m_rootName; // root() under the folder, with a trailing '/'; empty: the folder
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
};

// The project file as it is on disk now.
inline ParameterImage onDisk(const TestProject& project)
{
    ParameterImage image;
    QString error;
    if (!readParameterImage(project.paramPath(), image, &error))
        qWarning("%s", qPrintable(error));
    return image;
}

// RGB565 worked out here from the format description, apart from the code under test.
inline std::uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace tessarom::test
