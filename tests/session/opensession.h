// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"
#include "session/editorsession.h"

#include <QString>

namespace tessarom::test {

// Opens a saved project in a session the way the window's start-up does; false when the
// parameter file could not be loaded.
inline bool OpenSession(EditorSession& session, Prompter& prompter, const QString& root,
                        const QString& paramPath, const QString& profile)
{
    session.SetPrompter(&prompter);
    session.OpenProfile(profile);
    session.ResolveRootDirectory(root, root, paramPath);
    if (!session.LoadParameterFile())
        return false;
    session.StartAtFirstRecord();
    return true;
}

// A change of the open project through its commands: icon's x or y moved, the rest kept.
inline void SetIconX(ProjectDocument& document, int icon, int x)
{
    const ParameterImage& image = document.image();
    document.setIconPlacement(icon, static_cast<std::uint32_t>(x), image.iconYS(icon),
                              image.iconPictureWidth(icon), image.iconPictureHeight(icon));
}

inline void SetIconY(ProjectDocument& document, int icon, int y)
{
    const ParameterImage& image = document.image();
    document.setIconPlacement(icon, image.iconXS(icon), static_cast<std::uint32_t>(y),
                              image.iconPictureWidth(icon), image.iconPictureHeight(icon));
}

} // namespace tessarom::test
