// SPDX-License-Identifier: MIT
#include "project/iconreferences.h"

#include <algorithm>

namespace tessarom {

namespace {
constexpr int kIconTableEnd = 1023;
constexpr int kMessageTableEnd = 511;
constexpr int kSlots = 20;
} // namespace

int iconRecordDeletedBy(const ParameterImage& image, int k)
{
    // The stored count is capped at the table's end, so an oversized one cannot make a record past
    // 1023 the answer.
    const int count = std::min(int{image.IconCount()}, kIconTableEnd);
    if (count == 0 || k <= 0)
        return 0;
    // With 10 records, k = 4 gives 4 and k = 12 gives 10.
    return std::min(k, count);
}

std::vector<int> messagesShowingIcon(const ParameterImage& image, int k)
{
    std::vector<int> messages;
    if (k <= 0)
        return messages;
    const int count = std::min(int{image.MessageCount()}, kMessageTableEnd);
    for (int m = 1; m <= count; ++m) {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (image.messageIcon(m, slot) == k) {
                messages.push_back(m);
                // One match is enough: a message holding k in several slots is listed once, and
                // the list stays in ascending order.
                break;
            }
        }
    }
    return messages;
}

int renumberIconReferences(ParameterImage& image, int deleted, int lastMoved)
{
    if (deleted <= 0)
        return 0;
    int changed = 0;
    for (int m = 1; m <= kMessageTableEnd; ++m) {
        for (int slot = 0; slot < kSlots; ++slot) {
            // Each slot is decided from its old value, so none is lowered twice. With deleted = 5
            // and lastMoved = 8, 5 becomes 0, 6 becomes 5, 8 becomes 7 and 9 stays.
            const int v = image.messageIcon(m, slot);
            int now = v;
            if (v == deleted)
                now = 0;
            else if (v > deleted && v <= lastMoved)
                now = v - 1;
            if (now == v)
                continue;
            image.setMessageIcon(m, slot, static_cast<std::uint16_t>(now));
            ++changed;
        }
    }
    return changed;
}

} // namespace tessarom
