// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <vector>

namespace tessarom {

// The icon record that removeRecord(image, kIconMode, k) removes: k itself while it lies within
// the count, the last record when k is beyond it, 0 when the delete does nothing.
int iconRecordDeletedBy(const ParameterImage& image, int k);

// Messages 1..MessageCount (at most 511) with a slot holding icon number k.
std::vector<int> messagesShowingIcon(const ParameterImage& image, int k);

// Keeps every message on its pictures after icon record `deleted` was removed and records
// deleted + 1 .. lastMoved moved down by one: slots holding `deleted` become 0, slots holding
// a moved record are lowered by one, every other slot stays. Covers all 511 message records,
// since a message above the count can come back into use. Returns how many slots changed.
int renumberIconReferences(ParameterImage& image, int deleted, int lastMoved);

} // namespace tessarom
