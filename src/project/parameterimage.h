// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessarom {

// The project file "varnholt.pa", byte for byte: two tables of fixed-size records, no
// header of its own. Record 0 of each table holds the table's count in its first two bytes.
// Integers are little-endian; texts are UTF-16LE code units ended by a zero unit.
//
//   0x00000  IconTable     1024 records of 316 bytes (icons 1..1023)
//   0x4F000  MessageTable   512 records of  84 bytes (messages 1..511)
namespace layout {
constexpr std::size_t kFileSize = 0x59800;
constexpr std::size_t kIconTableOffset = 0;
constexpr std::size_t kIconRecordSize = 316;
constexpr std::size_t kIconRecords = 1024;
constexpr std::size_t kMessageTableOffset = 0x4F000;
constexpr std::size_t kMessageRecordSize = 84;
constexpr std::size_t kMessageRecords = 512;
constexpr int kMaxIcon = 1023;
constexpr int kMaxMessage = 511;

// IconRecord
constexpr std::size_t kIconNumber = 0;      // u16
constexpr std::size_t kIconDescription = 2; // 24 units
constexpr std::size_t kIconDescriptionUnits = 24;
constexpr std::size_t kIconPicturePath = 50; // 128 units
constexpr std::size_t kIconPicturePathUnits = 128;
constexpr std::size_t kIconXS = 306;            // u16
constexpr std::size_t kIconYS = 308;            // u16
constexpr std::size_t kIconPictureWidth = 310;  // u16, listed under "Height(2)"
constexpr std::size_t kIconPictureHeight = 312; // u16, listed under "Width(2)"
constexpr std::size_t kIconType = 314;          // u8

// MessageRecord
constexpr std::size_t kMsgNumber = 0;         // u16
constexpr std::size_t kMsgTotalIcons = 2;     // u8
constexpr std::size_t kMsgSimpleCheckSum = 3; // u8
constexpr std::size_t kMsgDescription = 4;    // 19 units
constexpr std::size_t kMsgDescriptionUnits = 19;
constexpr std::size_t kMsgTimerDuration = 42; // u16
constexpr std::size_t kMsgIcons = 44;         // 20 x u16
constexpr std::size_t kMsgSlots = 20;

constexpr std::size_t kMaxDescriptionChars = 8;
constexpr std::size_t kMaxPicturePathChars = 119;

static_assert(kIconTableOffset + kIconRecords * kIconRecordSize == kMessageTableOffset);
static_assert(kMessageTableOffset + kMessageRecords * kMessageRecordSize == kFileSize);
} // namespace layout

class ParameterImage
{
public:
    using Bytes = std::array<std::uint8_t, layout::kFileSize>;

    ParameterImage() { m_bytes.fill(0); }

    Bytes& bytes() { return m_bytes; }
    const Bytes& bytes() const { return m_bytes; }
    void clear() { m_bytes.fill(0); }

    // Raw little-endian access inside the image; offsets past the end read 0 and write nothing.
    std::uint16_t u16(std::size_t offset) const
    {
        if (offset + 2 > m_bytes.size())
            return 0;
        return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    void setU16(std::size_t offset, std::uint16_t v)
    {
        if (offset + 2 > m_bytes.size())
            return;
        m_bytes[offset] = static_cast<std::uint8_t>(v & 0xFF);
        m_bytes[offset + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    std::uint8_t u8(std::size_t offset) const
    {
        return offset < m_bytes.size() ? m_bytes[offset] : 0;
    }
    void setU8(std::size_t offset, std::uint8_t v)
    {
        if (offset < m_bytes.size())
            m_bytes[offset] = v;
    }
    // Text of `units` code units at offset, up to the first zero unit (or the field's end).
    QString text(std::size_t offset, std::size_t units) const
    {
        QString s;
        for (std::size_t i = 0; i < units; ++i) {
            const std::uint16_t u = u16(offset + 2 * i);
            if (u == 0)
                break;
            s.append(QChar(u));
        }
        return s;
    }
    // Clears the whole field, then writes up to units-1 code units and a terminator.
    void setText(std::size_t offset, std::size_t units, const QString& s)
    {
        for (std::size_t i = 0; i < units; ++i)
            setU16(offset + 2 * i, 0);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(s.size()), units - 1);
        for (std::size_t i = 0; i < n; ++i)
            setU16(offset + 2 * i, s.at(static_cast<qsizetype>(i)).unicode());
    }

    // Record offsets. Numbers outside the table are clamped to no record (npos).
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static std::size_t iconOffset(int n)
    {
        if (n < 0 || n >= static_cast<int>(layout::kIconRecords))
            return npos;
        return layout::kIconTableOffset + static_cast<std::size_t>(n) * layout::kIconRecordSize;
    }
    static std::size_t messageOffset(int n)
    {
        if (n < 0 || n >= static_cast<int>(layout::kMessageRecords))
            return npos;
        return layout::kMessageTableOffset +
               static_cast<std::size_t>(n) * layout::kMessageRecordSize;
    }
    static bool isIcon(int n) { return iconOffset(n) != npos; }
    static bool isMessage(int n) { return messageOffset(n) != npos; }

    std::uint16_t IconCount() const { return u16(layout::kIconTableOffset); }
    void setIconCount(std::uint16_t c) { setU16(layout::kIconTableOffset, c); }
    std::uint16_t MessageCount() const { return u16(layout::kMessageTableOffset); }
    void setMessageCount(std::uint16_t c) { setU16(layout::kMessageTableOffset, c); }

    // IconRecord fields; a number outside 0..1023 reads as an empty record and writes nothing.
    std::uint16_t iconNumber(int n) const { return field16(iconOffset(n), layout::kIconNumber); }
    QString iconDescription(int n) const
    {
        return fieldText(iconOffset(n), layout::kIconDescription, layout::kIconDescriptionUnits);
    }
    QString iconPicturePath(int n) const
    {
        return fieldText(iconOffset(n), layout::kIconPicturePath, layout::kIconPicturePathUnits);
    }
    std::uint16_t iconXS(int n) const { return field16(iconOffset(n), layout::kIconXS); }
    std::uint16_t iconYS(int n) const { return field16(iconOffset(n), layout::kIconYS); }
    std::uint16_t iconPictureWidth(int n) const
    {
        return field16(iconOffset(n), layout::kIconPictureWidth);
    }
    std::uint16_t iconPictureHeight(int n) const
    {
        return field16(iconOffset(n), layout::kIconPictureHeight);
    }
    std::uint8_t iconType(int n) const { return field8(iconOffset(n), layout::kIconType); }

    void setIconNumber(int n, std::uint16_t v)
    {
        setField16(iconOffset(n), layout::kIconNumber, v);
    }
    void setIconDescription(int n, const QString& s)
    {
        setFieldText(iconOffset(n), layout::kIconDescription, layout::kIconDescriptionUnits, s);
    }
    void setIconPicturePath(int n, const QString& s)
    {
        setFieldText(iconOffset(n), layout::kIconPicturePath, layout::kIconPicturePathUnits, s);
    }
    void setIconXS(int n, std::uint16_t v) { setField16(iconOffset(n), layout::kIconXS, v); }
    void setIconYS(int n, std::uint16_t v) { setField16(iconOffset(n), layout::kIconYS, v); }
    void setIconPictureWidth(int n, std::uint16_t v)
    {
        setField16(iconOffset(n), layout::kIconPictureWidth, v);
    }
    void setIconPictureHeight(int n, std::uint16_t v)
    {
        setField16(iconOffset(n), layout::kIconPictureHeight, v);
    }
    void setIconType(int n, std::uint8_t v) { setField8(iconOffset(n), layout::kIconType, v); }

    // MessageRecord fields; a number outside 0..511 reads as an empty record and writes nothing.
    std::uint16_t messageNumber(int m) const
    {
        return field16(messageOffset(m), layout::kMsgNumber);
    }
    std::uint8_t messageTotalIcons(int m) const
    {
        return field8(messageOffset(m), layout::kMsgTotalIcons);
    }
    std::uint8_t messageSimpleCheckSum(int m) const
    {
        return field8(messageOffset(m), layout::kMsgSimpleCheckSum);
    }
    QString messageDescription(int m) const
    {
        return fieldText(messageOffset(m), layout::kMsgDescription, layout::kMsgDescriptionUnits);
    }
    std::uint16_t messageTimerDuration(int m) const
    {
        return field16(messageOffset(m), layout::kMsgTimerDuration);
    }
    // Slot 0..19; any other slot reads 0.
    std::uint16_t messageIcon(int m, int slot) const
    {
        if (slot < 0 || slot >= static_cast<int>(layout::kMsgSlots))
            return 0;
        return field16(messageOffset(m), layout::kMsgIcons + 2 * static_cast<std::size_t>(slot));
    }

    void setMessageNumber(int m, std::uint16_t v)
    {
        setField16(messageOffset(m), layout::kMsgNumber, v);
    }
    void setMessageTotalIcons(int m, std::uint8_t v)
    {
        setField8(messageOffset(m), layout::kMsgTotalIcons, v);
    }
    void setMessageSimpleCheckSum(int m, std::uint8_t v)
    {
        setField8(messageOffset(m), layout::kMsgSimpleCheckSum, v);
    }
    void setMessageDescription(int m, const QString& s)
    {
        setFieldText(messageOffset(m), layout::kMsgDescription, layout::kMsgDescriptionUnits, s);
    }
    void setMessageTimerDuration(int m, std::uint16_t v)
    {
        setField16(messageOffset(m), layout::kMsgTimerDuration, v);
    }
    void setMessageIcon(int m, int slot, std::uint16_t v)
    {
        if (slot < 0 || slot >= static_cast<int>(layout::kMsgSlots))
            return;
        setField16(messageOffset(m), layout::kMsgIcons + 2 * static_cast<std::size_t>(slot), v);
    }

private:
    std::uint16_t field16(std::size_t rec, std::size_t off) const
    {
        return rec == npos ? 0 : u16(rec + off);
    }
    std::uint8_t field8(std::size_t rec, std::size_t off) const
    {
        return rec == npos ? 0 : u8(rec + off);
    }
    QString fieldText(std::size_t rec, std::size_t off, std::size_t units) const
    {
        return rec == npos ? QString() : text(rec + off, units);
    }
    void setField16(std::size_t rec, std::size_t off, std::uint16_t v)
    {
        if (rec != npos)
            setU16(rec + off, v);
    }
    void setField8(std::size_t rec, std::size_t off, std::uint8_t v)
    {
        if (rec != npos)
            setU8(rec + off, v);
    }
    void setFieldText(std::size_t rec, std::size_t off, std::size_t units, const QString& s)
    {
        if (rec != npos)
            setText(rec + off, units, s);
    }

    Bytes m_bytes;
};

// Full picture path: the root directory followed directly by PicturePath, no separator
// added; backslashes of paths written on Windows are read as '/'.
inline QString fullPicturePath(const QString& rootDir, const QString& picturePath)
{
    QString full = rootDir + picturePath;
    full.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return full;
}

} // namespace tessarom
