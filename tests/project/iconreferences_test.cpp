// SPDX-License-Identifier: MIT
#include "project/iconreferences.h"
#include "project/recordediting.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace tessarom;

namespace {

// Icons 1..icons, each with a distinct picture path, and messages whose slots are given.
std::unique_ptr<ParameterImage> projectWith(int icons,
                                            std::initializer_list<std::vector<int>> messages)
{
    auto image = std::make_unique<ParameterImage>();
    for (int n = 1; n <= icons; ++n) {
        image->setIconNumber(n, static_cast<std::uint16_t>(n));
        image->setIconPicturePath(n, QStringLiteral("/pics/%1.bmp").arg(n));
    }
    image->setIconCount(static_cast<std::uint16_t>(icons));
    int m = 0;
    for (const std::vector<int>& slotValues : messages) {
        ++m;
        image->setMessageNumber(m, static_cast<std::uint16_t>(m));
        // Values go in as given, with no check against icons, so a row can plant 9 in a project of
        // 3 icons.
        for (std::size_t s = 0; s < slotValues.size(); ++s)
            image->setMessageIcon(m, static_cast<int>(s),
                                  static_cast<std::uint16_t>(slotValues[s]));
    }
    image->setMessageCount(static_cast<std::uint16_t>(m));
    return image;
}

// The picture each slot of message m shows ("" for an empty slot).
std::vector<QString> shownIcons(const ParameterImage& image, int m, int count)
{
    std::vector<QString> shown;
    for (int s = 0; s < count; ++s) {
        const int v = image.messageIcon(m, s);
        shown.push_back(v == 0 ? QString() : image.iconPicturePath(v));
    }
    return shown;
}

std::vector<int> iconSlots(const ParameterImage& image, int m, int count)
{
    std::vector<int> values;
    for (int s = 0; s < count; ++s)
        values.push_back(image.messageIcon(m, s));
    return values;
}

// The whole delete as the editor runs it: the record, then the references.
void deleteIcon(ParameterImage& image, int k)
{
    // Both numbers are read while the table is still whole, because the slots still hold the old
    // numbering. With 4 icons and k = 1, deleted is 1 and lastMoved is 4: a slot showing 1 becomes
    // 0, and those showing 2 to 4 drop by one.
    const int deleted = iconRecordDeletedBy(image, k);
    const int lastMoved = image.IconCount();
    // A failure here returns from this helper only, before the renumbering; the calling test
    // carries on.
    ASSERT_TRUE(removeRecord(image, kIconMode, k));
    renumberIconReferences(image, deleted, lastMoved);
}

} // namespace

TEST(IconReferences, DeleteKeepsEveryMessageOnItsPictures)
{
    // The two lists are the slots of message 1 before and after the delete. With k = 9 and 3 icons
    // the last icon, 3, goes, while a slot holding 9 keeps it because it never named an icon.
    struct Row
    {
        const char* name;
        int icons;
        int k;
        std::vector<int> slotValues;
        std::vector<int> after;
    } rows[] = {
        {"middle icon", 3, 2, {1, 2, 3}, {1, 0, 2}},
        {"first icon", 4, 1, {4, 1, 2, 0}, {3, 0, 1, 0}},
        {"last icon", 3, 3, {3, 1, 3}, {0, 1, 0}},
        {"beyond the count removes the last", 3, 9, {1, 2, 3, 9}, {1, 2, 0, 9}},
        {"slots naming no icon stay", 3, 2, {0, 7, 3}, {0, 7, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto image = projectWith(row.icons, {row.slotValues});
        const int count = static_cast<int>(row.slotValues.size());
        // Noted before the delete, since the same number may lead to another picture once the
        // records have moved.
        const std::vector<QString> before = shownIcons(*image, 1, count);
        deleteIcon(*image, row.k);
        EXPECT_EQ(iconSlots(*image, 1, count), row.after);
        // Every slot that still names an icon of the table shows the picture it showed.
        const std::vector<QString> now = shownIcons(*image, 1, count);
        for (std::size_t s = 0; s < now.size(); ++s) {
            const int v = row.after[s];
            // Leaves out emptied slots and numbers beyond the table, such as 7, which have no
            // picture to keep.
            if (v != 0 && v <= image->IconCount()) {
                EXPECT_EQ(now[s], before[s]) << "slot " << s;
            }
        }
    }
}

TEST(IconReferences, EveryMessageRecordIsRenumbered)
{
    auto image = projectWith(5, {{5}, {2, 4}});
    // Renumbering that stopped at the message count of 2 would leave this slot at 5, past the last
    // remaining icon.
    image->setMessageIcon(511, 19, 5); // a record above the count
    deleteIcon(*image, 2);
    EXPECT_EQ(image->messageIcon(1, 0), 4);
    EXPECT_EQ(iconSlots(*image, 2, 2), (std::vector<int>{0, 3}));
    EXPECT_EQ(image->messageIcon(511, 19), 4);
}

TEST(IconReferences, MessagesShowingIcon)
{
    // Message 3 shows icon 2 in two slots yet must be listed once.
    auto image = projectWith(3, {{1, 2}, {3}, {2, 2}});
    EXPECT_EQ(messagesShowingIcon(*image, 2), (std::vector<int>{1, 3}));
    EXPECT_EQ(messagesShowingIcon(*image, 3), (std::vector<int>{2}));
    EXPECT_TRUE(messagesShowingIcon(*image, 0).empty());
    // Number 0 deletes nothing, while a number past the end means the last record: 7 with 3 icons
    // gives 3.
    EXPECT_EQ(iconRecordDeletedBy(*image, 0), 0);
    EXPECT_EQ(iconRecordDeletedBy(*image, 7), 3);
}
