// SPDX-License-Identifier: MIT
#pragma once

#include "cli/projectdiff.h"

#include <QString>
#include <QStringList>

namespace tessarom {
class ParameterImage;
struct ScreenResolution;
} // namespace tessarom

namespace tessarom::cli {

// diff --html DIR: index.html with each changed screen as old | new | difference, the
// difference showing the changed pixels in magenta over a dimmed new screen.
class DiffPage
{
public:
    DiffPage(const QString& folder, const ScreenResolution& resolution,
             const ParameterImage& oldImage, const ParameterImage& newImage);

    // Every file the page may write, for the check against the inputs before any is.
    QStringList possibleOutputs() const;
    bool makeFolder(QString* error) const;
    // Writes the three pictures of one changed screen; a side without the screen has none.
    // Called from the comparing threads, each with a screen of its own.
    bool writeScreen(Screen screen, const ScreenRenderer* oldScreen,
                     const ScreenRenderer* newScreen, QString* error) const;
    // Writes index.html, last, when every picture is there.
    bool finish(const ProjectDiff& diff, const QString& oldName, const QString& newName,
                int lcdType, QString* error) const;

    // The difference picture's colour for one pixel of each side.
    static std::uint32_t differencePixel(std::uint32_t oldPixel, std::uint32_t newPixel);

private:
    QString path(const QString& name) const;

    QString m_folder;
    const ScreenResolution& m_resolution;
    const ParameterImage& m_old;
    const ParameterImage& m_new;
};

} // namespace tessarom::cli
