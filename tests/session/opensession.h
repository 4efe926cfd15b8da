// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"
#include "session/editorsession.h"

#include <QString>

namespace tessarom::test {

// Opens a saved project in a session the way the window's start-up does; false when the
// parameter file could not be loaded.
inline bool openSession(EditorSession& session, Prompter& prompter, const QString& root,
                        const QString& paramPath, const QString& profile)
{
    session.setPrompter(&prompter);
    session.openProfile(profile);
    session.resolveRootDirectory(root, root, paramPath);
    if (!session.LoadParameterFile())
        return false;
    session.startAtFirstRecord();
    return true;
}

// A change of the open project through its commands: icon's x or y moved, the rest kept.
inline void setIconX(ProjectDocument& document, int icon, int x)
{
    const ParameterImage& image = document.image();
    document.setIconPlacement(icon, static_cast<std::uint32_t>(x), image.iconYS(icon),
                              image.iconPictureWidth(icon), image.iconPictureHeight(icon));
}

inline void setIconY(ProjectDocument& document, int icon, int y)
{
    const ParameterImage& image = document.image();
    document.setIconPlacement(icon, image.iconXS(icon), static_cast<std::uint32_t>(y),
                              image.iconPictureWidth(icon), image.iconPictureHeight(icon));
}

} // namespace tessarom::test
