// SPDX-License-Identifier: MIT
#include "cli/stderrprompter.h"

namespace tessarom::cli {

// Returns at once without reading any input, so a command never waits for an answer.
bool StderrPrompter::question(const QString& text, const QString& caption)
{
    m_io.diagnostic(QStringLiteral("%1: %2 (answered No)").arg(caption, text));
    return false;
}

} // namespace tessarom::cli
