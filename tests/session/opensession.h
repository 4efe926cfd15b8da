// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"
#include "iconplacement.h"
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

} // namespace tessarom::test
