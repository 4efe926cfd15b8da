// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

#include <QString>
#include <QStringList>

namespace tessarom::cli {

// Refuses (status 2, with a diagnostic) a command's outputs when one names one of its inputs
// or two name one file; kSuccess when they are all apart. Each file is looked up once, so
// a gallery of a thousand pictures is checked against a thousand inputs at once.
int RefuseOutputsOverInputs(const QString& command, const QStringList& outputs,
                            const QStringList& inputs, const CliIo& io);

} // namespace tessarom::cli
