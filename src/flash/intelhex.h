// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace tessarom {

// Intel HEX text of size bytes placed from base: an extended linear address record (type 04)
// before the first data record and wherever the upper 16 bits of the address change, data
// records of 16 bytes (shorter at the end and where one would cross a 64 KiB boundary),
// the end-of-file record; upper-case hex, LF line ends. base + size must not pass 4 GiB.
QByteArray encodeIntelHex(const std::uint8_t* data, std::size_t size, std::uint32_t base = 0);

} // namespace tessarom
