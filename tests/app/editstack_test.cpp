// SPDX-License-Identifier: MIT
#include "app/editstack.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace tessarom;

namespace {

// Sets *value to `to` and back.
class SetValue : public EditCommand
{
public:
    SetValue(int* value, int to) : EditCommand(QStringLiteral("Set %1").arg(to)), m_value(value)
    {
        m_from = *value;
        m_to = to;
    }
    void undo() override { *m_value = m_from; }
    void redo() override { *m_value = m_to; }

private:
    int* m_value;
    int m_from;
    int m_to;
};

} // namespace

TEST(EditStack, UndoRedoAndTheirNames)
{
    EditStack stack;
    int value = 0;
    stack.push(std::make_unique<SetValue>(&value, 1));
    stack.push(std::make_unique<SetValue>(&value, 2));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Set 2"));
    EXPECT_FALSE(stack.canRedo());
    stack.undo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(stack.redoText(), QStringLiteral("Set 2"));
    stack.redo();
    EXPECT_EQ(value, 2);
    stack.undo();
    stack.undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(stack.canUndo());
    stack.undo(); // nothing left: no change
    EXPECT_EQ(value, 0);
    // A new command drops what was undone.
    stack.push(std::make_unique<SetValue>(&value, 5));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_FALSE(stack.canRedo());
}

TEST(EditStack, CleanStateFollowsTheSavedIndex)
{
    EditStack stack;
    QSignalSpy clean(&stack, &EditStack::cleanChanged);
    int value = 0;
    EXPECT_TRUE(stack.isClean());
    stack.push(std::make_unique<SetValue>(&value, 1));
    EXPECT_FALSE(stack.isClean());
    stack.setClean(); // saved with value 1
    stack.push(std::make_unique<SetValue>(&value, 2));
    stack.undo();
    EXPECT_TRUE(stack.isClean()); // back at what was saved
    stack.undo();
    EXPECT_FALSE(stack.isClean()); // undo crosses the save
    stack.redo();
    EXPECT_TRUE(stack.isClean());
    stack.undo();
    // A new branch makes the saved state unreachable.
    stack.push(std::make_unique<SetValue>(&value, 3));
    stack.undo();
    EXPECT_FALSE(stack.isClean());
    EXPECT_EQ(clean.count(), 7);
    stack.clear();
    EXPECT_TRUE(stack.isClean());
}

TEST(EditStack, PushDoneKeepsTheChangeAlreadyMade)
{
    EditStack stack;
    int value = 4;
    auto command = std::make_unique<SetValue>(&value, 7);
    value = 7; // made by the editor as it went
    stack.pushDone(std::move(command));
    EXPECT_EQ(value, 7);
    stack.undo();
    EXPECT_EQ(value, 4);
}
