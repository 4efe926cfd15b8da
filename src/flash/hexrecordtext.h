// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace tessarom {

// The text of Intel HEX and S-record lines: bytes as two upper-case hex digits each, and
// their sum, of which each form makes its checksum.
class HexRecordText
{
public:
    explicit HexRecordText(QByteArray& out) : m_out(out) {}

    // A new line: its lead (":", "S1", ...), no bytes summed yet.
    void begin(const char* lead)
    {
        m_sum = 0;
        m_out.append(lead);
    }
    void byte(std::uint8_t b)
    {
        static constexpr char kHexDigits[] = "0123456789ABCDEF";
        m_sum = static_cast<std::uint8_t>(m_sum + b);
        m_out.append(kHexDigits[b >> 4]);
        m_out.append(kHexDigits[b & 0xF]);
    }
    void bytes(const std::uint8_t* data, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            byte(data[i]);
    }
    // The low byte of the sum of the bytes since begin().
    std::uint8_t sum() const { return m_sum; }
    void end() { m_out.append('\n'); }

private:
    QByteArray& m_out;
    std::uint8_t m_sum = 0;
};

} // namespace tessarom
