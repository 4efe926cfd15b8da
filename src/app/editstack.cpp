// SPDX-License-Identifier: MIT
#include "app/editstack.h"

namespace tessarom {

// The history is a list that m_index divides into done commands before it and undone ones from it
// on. push runs a command and hands it to pushDone, while undo and redo move the index by one.
// m_busy turns away such calls made from inside a command. The new index is signalled first, then
// the clean state if it changed.
EditStack::EditStack(QObject* parent) : QObject(parent) {}

EditStack::~EditStack() = default;

void EditStack::push(std::unique_ptr<EditCommand> command)
{
    if (!command || m_busy)
        return;
    m_busy = true;
    command->redo();
    // Must be reset first, as pushDone drops the command while m_busy is set.
    m_busy = false;
    pushDone(std::move(command));
}

void EditStack::pushDone(std::unique_ptr<EditCommand> command)
{
    if (!command || m_busy)
        return;
    const bool wasClean = isClean();
    m_commands.erase(m_commands.begin() + m_index, m_commands.end());
    // The saved state was among the commands just erased: saved at 3 and undone to 1, a new
    // command makes it unreachable.
    if (m_cleanIndex > m_index)
        m_cleanIndex = -1;
    m_commands.push_back(std::move(command));
    ++m_index;
    changed(wasClean);
}

QString EditStack::undoText() const
{
    return canUndo() ? m_commands[static_cast<std::size_t>(m_index - 1)]->text() : QString();
}

QString EditStack::redoText() const
{
    return canRedo() ? m_commands[static_cast<std::size_t>(m_index)]->text() : QString();
}

void EditStack::undo()
{
    if (!canUndo() || m_busy)
        return;
    const bool wasClean = isClean();
    m_busy = true;
    m_commands[static_cast<std::size_t>(m_index - 1)]->undo();
    m_busy = false;
    --m_index;
    changed(wasClean);
}

void EditStack::redo()
{
    if (!canRedo() || m_busy)
        return;
    const bool wasClean = isClean();
    m_busy = true;
    m_commands[static_cast<std::size_t>(m_index)]->redo();
    m_busy = false;
    ++m_index;
    changed(wasClean);
}

void EditStack::setClean()
{
    const bool wasClean = isClean();
    m_cleanIndex = m_index;
    if (!wasClean)
        emit cleanChanged(true);
}

void EditStack::clear()
{
    const bool wasClean = isClean();
    m_commands.clear();
    m_index = 0;
    m_cleanIndex = 0;
    emit indexChanged(0);
    if (!wasClean)
        emit cleanChanged(true);
}

void EditStack::changed(bool wasClean)
{
    emit indexChanged(m_index);
    if (wasClean != isClean())
        emit cleanChanged(isClean());
}

} // namespace tessarom
