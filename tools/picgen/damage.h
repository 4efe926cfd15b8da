// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace tessarom::picgen {

// The first `share` (0..1) of the bytes: a file that ends early.
QByteArray truncated(QByteArray bytes, double share);
// `count` bytes from `from` on flipped (XOR 0x5A): a file spoilt in the middle.
QByteArray scrambled(QByteArray bytes, qsizetype from, qsizetype count);

} // namespace tessarom::picgen
