// SPDX-License-Identifier: MIT
#include "damage.h"

namespace tessarom::picgen {

// Damages a by-value copy of a file's bytes, by cutting its end or XORing a range, leaving the
// caller's array unchanged.
QByteArray truncated(QByteArray bytes, double share)
{
    bytes.truncate(static_cast<qsizetype>(static_cast<double>(bytes.size()) * share));
    return bytes;
}

QByteArray scrambled(QByteArray bytes, qsizetype from, qsizetype count)
{
    // A range running past the end is cut short there.
    for (qsizetype i = from; i < bytes.size() && i < from + count; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

} // namespace tessarom::picgen
