// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom {

// The text with control characters made visible, for a terminal: "\n", "\r" and "\t" as
// those escapes, other C0 and C1 controls and DEL as "\xNN", and the invisible
// direction overrides as "\u{NNNN}". Texts from a project can then neither move the cursor,
// retitle the terminal nor forge a line of their own.
QString printableText(const QString& text);

} // namespace tessarom
