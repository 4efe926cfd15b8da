// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"
#include "cli/clicommand.h"

namespace tessarom::cli {

// Message boxes of the core become diagnostic lines; questions are answered No.
class StderrPrompter : public Prompter
{
public:
    explicit StderrPrompter(const CliIo& io) : m_io(io) {}
    void message(const QString& text) override { m_io.diagnostic(text); }
    bool question(const QString& text, const QString& caption) override;

private:
    const CliIo& m_io;
};

} // namespace tessarom::cli
