// SPDX-License-Identifier: MIT
#pragma once

#include "app/editstack.h"
#include "project/imagediff.h"

#include <QString>
#include <functional>

namespace tessarom {

class ParameterImage;

// Where the editor stood, so that undo and redo can show the record the step changed.
struct EditPlace
{
    int mode = 0;
    int number = 0;
    QString rootDir;
};

// One step of the project's history: the bytes it changed and the place before and after.
// restore() puts the session back at a place once the bytes are back.
class ProjectEdit : public EditCommand
{
public:
    using Restore = std::function<void(const EditPlace&)>;

    ProjectEdit(const QString& text, ParameterImage& image, ImageDiff diff, EditPlace before,
                EditPlace after, Restore restore);

    void undo() override;
    void redo() override;

private:
    ParameterImage& m_image;
    ImageDiff m_diff;
    EditPlace m_before;
    EditPlace m_after;
    Restore m_restore;
};

} // namespace tessarom
