// SPDX-License-Identifier: MIT
#include "session/projectedit.h"

#include "project/parameterimage.h"

#include <utility>

namespace tessarom {

// Writes one side of a diff into the image, then passes the matching place to the callback; the
// image is held by reference and must outlive the step.
ProjectEdit::ProjectEdit(const QString& text, ParameterImage& image, ImageDiff diff,
                         EditPlace before, EditPlace after, Restore restore)
    : EditCommand(text), m_image(image), m_diff(std::move(diff)), m_before(std::move(before)),
      m_after(std::move(after)), m_restore(std::move(restore))
{
}

void ProjectEdit::undo()
{
    // Bytes go first so that the callback finds the earlier record; with an empty callback only
    // they change.
    m_diff.applyBefore(m_image);
    if (m_restore)
        m_restore(m_before);
}

void ProjectEdit::redo()
{
    m_diff.applyAfter(m_image);
    if (m_restore)
        m_restore(m_after);
}

} // namespace tessarom
