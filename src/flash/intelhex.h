// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace tessarom {

// Intel HEX text of size bytes placed from address 0: an extended linear address record
// (type 04) before the first data record and at every 64 KiB boundary, data records of 16
// bytes (the last one shorter), the end-of-file record; upper-case hex, LF line ends.
QByteArray EncodeIntelHex(const std::uint8_t* data, std::size_t size);

} // namespace tessarom
