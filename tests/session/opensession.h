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

} // namespace tessarom::test
