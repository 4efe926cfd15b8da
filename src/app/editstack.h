// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace tessarom {

// One change of the open project that can be taken back, with the name the Edit menu shows.
class EditCommand
{
public:
    explicit EditCommand(QString text) : m_text(std::move(text)) {}
    virtual ~EditCommand() = default;
    EditCommand(const EditCommand&) = delete;
    EditCommand& operator=(const EditCommand&) = delete;

    QString text() const { return m_text; }
    virtual void undo() = 0;
    virtual void redo() = 0;

private:
    QString m_text;
};

// The undo history: QUndoStack's model (an index into a list of commands and a clean index
// that marks the saved state) in Qt Core, so the editor core needs no GUI module.
class EditStack : public QObject
{
    Q_OBJECT
public:
    explicit EditStack(QObject* parent = nullptr);
    ~EditStack() override;

    // Runs the command's redo() and puts it on top, dropping whatever was undone before.
    void push(std::unique_ptr<EditCommand> command);
    // Puts a command whose change has already been made on top, without running it.
    void pushDone(std::unique_ptr<EditCommand> command);

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < static_cast<int>(m_commands.size()); }
    QString undoText() const;
    QString redoText() const;
    int index() const { return m_index; }
    int count() const { return static_cast<int>(m_commands.size()); }

    // The state reached now is the one on disk.
    void setClean();
    bool isClean() const { return m_cleanIndex == m_index; }
    // Forgets every command; the state now is clean.
    void clear();

public slots:
    void undo();
    void redo();

signals:
    void indexChanged(int index);
    void cleanChanged(bool clean);

private:
    void changed(bool wasClean);

    std::vector<std::unique_ptr<EditCommand>> m_commands;
    int m_index = 0;
    int m_cleanIndex = 0; // -1 once the saved state cannot be reached again
    bool m_busy = false;  // inside a command's undo() or redo()
};

} // namespace tessarom
