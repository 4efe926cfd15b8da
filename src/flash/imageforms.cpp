// SPDX-License-Identifier: MIT
#include "flash/imageforms.h"

#include "app/outputfile.h"
#include "flash/flashimage.h"
#include "flash/hexrecordtext.h"
#include "flash/intelhex.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <zlib.h>

namespace tessarom {

namespace {

// Encodes the flash image as S-records or a C array, places or pads the binary and HEX forms, and
// computes checksums of the binary form. writeFlashOutput runs the whole path: it checks sizes and
// addresses, writes the header, copies the bytes with any padding, encodes them and passes the
// result to writeOutputFile. The checksum functions walk the same bytes without that copy and do
// not write the header, so it must already be in the image for their results to match a written
// file.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// One past the highest 32-bit address, held in 64 bits because 32 could not hold it.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// Returns false so that a caller can report and leave in one statement; error may be null.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// One S-record: "S" type, the byte count (address, data and checksum), the address in
// addressBytes, the data, and the ones' complement of the low byte of their sum.
void srecRecord(HexRecordText& text, char type, std::uint32_t address, int addressBytes,
                const std::uint8_t* data, std::size_t length)
{
    // The closing zero is needed because begin() appends a C string.
    const char lead[] = {'S', type, '\0'};
    text.begin(lead);
    // The count is a single byte, so address, data and checksum together may not pass 255. With 4
    // address bytes and 16 data bytes it is 21, written as 15. It enters the sum like the bytes
    // after it.
    text.byte(static_cast<std::uint8_t>(static_cast<std::size_t>(addressBytes) + length + 1));
    // Writes the highest address byte first: for three bytes the shifts are 16, 8 and 0.
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8)
        text.byte(static_cast<std::uint8_t>(address >> shift));
    text.bytes(data, length);
    // The sum is read before byte() adds the checksum to it. An end record with two address bytes
    // of 0 sums to 3, and its complement FC gives "S9030000FC".
    text.byte(static_cast<std::uint8_t>(~text.sum()));
    text.end();
}

// Keywords of C and C++ that a name may not be.
constexpr std::array<const char*, 92> kKeywords{"alignas",
                                                "alignof",
                                                "and",
                                                "and_eq",
                                                "asm",
                                                "auto",
                                                "bitand",
                                                "bitor",
                                                "bool",
                                                "break",
                                                "case",
                                                "catch",
                                                "char",
                                                "char8_t",
                                                "char16_t",
                                                "char32_t",
                                                "class",
                                                "compl",
                                                "concept",
                                                "const",
                                                "consteval",
                                                "constexpr",
                                                "constinit",
                                                "const_cast",
                                                "continue",
                                                "co_await",
                                                "co_return",
                                                "co_yield",
                                                "decltype",
                                                "default",
                                                "delete",
                                                "do",
                                                "double",
                                                "dynamic_cast",
                                                "else",
                                                "enum",
                                                "explicit",
                                                "export",
                                                "extern",
                                                "false",
                                                "float",
                                                "for",
                                                "friend",
                                                "goto",
                                                "if",
                                                "inline",
                                                "int",
                                                "long",
                                                "mutable",
                                                "namespace",
                                                "new",
                                                "noexcept",
                                                "not",
                                                "not_eq",
                                                "nullptr",
                                                "operator",
                                                "or",
                                                "or_eq",
                                                "private",
                                                "protected",
                                                "public",
                                                "register",
                                                "reinterpret_cast",
                                                "requires",
                                                "restrict",
                                                "return",
                                                "short",
                                                "signed",
                                                "sizeof",
                                                "static",
                                                "static_assert",
                                                "static_cast",
                                                "struct",
                                                "switch",
                                                "template",
                                                "this",
                                                "thread_local",
                                                "throw",
                                                "true",
                                                "try",
                                                "typedef",
                                                "typeid",
                                                "typename",
                                                "typeof",
                                                "union",
                                                "unsigned",
                                                "using",
                                                "virtual",
                                                "void",
                                                "volatile",
                                                "wchar_t",
                                                "while"};

// The bytes of the ".bin" form: the image's first `used` bytes, then 0xFF up to `size`.
QByteArray binFormBytes(const FlashImage& image, std::size_t used, std::size_t size)
{
    // size must be at least used, or the copy would run past the buffer; binFormSize ensures this
    // while finalAddr lies within the data area. bytes(used) also brings any pending fill up to
    // date before it is copied.
    QByteArray bytes(static_cast<qsizetype>(size), static_cast<char>(0xFF));
    std::copy_n(image.bytes(used), used, reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

} // namespace

// The two endings known to outputKindForPath are tried first; Empty from there only means that the
// further ones are still to be tested. Case counts here as well, so "a.C" stays Empty.
FlashOutputKind buildOutputKindForPath(const QString& path)
{
    const FlashOutputKind kind = outputKindForPath(path);
    if (kind != FlashOutputKind::Empty)
        return kind;
    for (const char* ending : {".srec", ".s19", ".s28", ".s37", ".mot"})
        if (path.endsWith(QLatin1String(ending), Qt::CaseSensitive))
            return FlashOutputKind::Srec;
    if (path.endsWith(QLatin1String(".c"), Qt::CaseSensitive))
        return FlashOutputKind::CSource;
    return FlashOutputKind::Empty;
}

// Empty has no name and gives an empty string.
QString flashOutputKindName(FlashOutputKind kind)
{
    switch (kind) {
    case FlashOutputKind::Bin:
        return QStringLiteral("bin");
    case FlashOutputKind::Hex:
        return QStringLiteral("hex");
    case FlashOutputKind::Srec:
        return QStringLiteral("srec");
    case FlashOutputKind::CSource:
        return QStringLiteral("c");
    case FlashOutputKind::Empty:
        break;
    }
    return {};
}

// Without padding an image with no pictures still has its table, so the result is at least 65,536
// bytes. finalAddr must not exceed the data area; beyond it the padded size would be smaller than
// the used part.
std::size_t binFormSize(std::uint32_t finalAddr, bool pad)
{
    return pad ? flash::kImageSize : flash::kTableSize + finalAddr;
}

// Written as a subtraction because base + size could wrap around for a huge base; the first test
// keeps the subtraction from wrapping. A base of 0xFF800000 leaves exactly 0x800000 bytes, so a
// full image just fits.
bool fitsAddressSpace(std::uint64_t base, std::size_t size)
{
    return base < kAddressSpace && size <= kAddressSpace - base;
}

// Returns the address width to use, or 0 when the image does not fit. A requested width is only
// checked, never widened; a request of 0 means to choose, and 16 bits are never chosen that way.
int srecAddressBits(std::uint64_t base, std::size_t size, int requested)
{
    // The last address used; an empty image still names its start.
    const std::uint64_t last = base + (size == 0 ? 0 : size - 1);
    // The shift is done in 64 bits so that a width of 32 works.
    const auto fits = [last](int bits) { return last < (std::uint64_t{1} << bits); };
    if (requested != 0)
        return fits(requested) ? requested : 0;
    // A full image at base 0 ends at 0x7FFFFF and gets 24 bits; the same image at 0x08000000 needs
    // 32.
    if (fits(24))
        return 24;
    return fits(32) ? 32 : 0;
}

// Writes one header record, the data in records of up to 16 bytes, and an end record. addressBits
// must be 16, 24 or 32, and the caller must have checked that the last address fits, since higher
// address bits are simply cut off.
QByteArray encodeSrec(const std::uint8_t* data, std::size_t size, std::uint32_t base,
                      int addressBits, const QByteArray& header)
{
    constexpr std::size_t kRecord = 16;
    const int addressBytes = addressBits / 8;
    // Data and end records come in pairs by address width: S1 with S9, S2 with S8, S3 with S7.
    const char dataType = addressBits == 16 ? '1' : addressBits == 24 ? '2' : '3';
    const char endType = addressBits == 16 ? '9' : addressBits == 24 ? '8' : '7';
    QByteArray out;
    // A record of 16 bytes takes 4 + 2 * (addressBytes + 17) characters and a newline.
    const std::size_t recordLength = 5 + 2 * (static_cast<std::size_t>(addressBytes) + 17);
    // The three extra records stand for a shorter last data record, the header and the end. It is
    // only a first allocation; a long header makes the array grow.
    const std::size_t reserved = (size / kRecord + 3) * recordLength;
    out.reserve(static_cast<qsizetype>(reserved));
    HexRecordText text(out);
    // The S0 header holds at most 252 bytes of text, as its one-byte count allows.
    const QByteArray name = header.left(252);
    srecRecord(text, '0', 0, 2, reinterpret_cast<const std::uint8_t*>(name.constData()),
               static_cast<std::size_t>(name.size()));
    // The last record may be shorter: 20 bytes give one record of 16 and one of 4.
    for (std::size_t at = 0; at < size; at += kRecord)
        srecRecord(text, dataType, static_cast<std::uint32_t>(base + at), addressBytes, data + at,
                   std::min(kRecord, size - at));
    // The end record carries base as the start address and no data, so the null pointer is never
    // read.
    srecRecord(text, endType, base, addressBytes, nullptr, 0);
    return out;
}

// Tells whether a name can be used for the generated C array. cArrayDeclarations and encodeCArray
// do no such test, so it has to be made before they are called.
bool isCSymbol(const QString& symbol)
{
    if (symbol.isEmpty())
        return false;
    for (qsizetype i = 0; i < symbol.size(); ++i) {
        const char16_t c = symbol[i].unicode();
        // Compared with plain ASCII ranges, as isLetter() would also accept accented and non-Latin
        // letters. Names that pass therefore survive toLatin1() unchanged.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    // These beginnings are reserved in C and C++: "__rom" and "_Rom" are refused, while "_rom"
    // passes.
    if (symbol.startsWith(QLatin1String("__")) ||
        (symbol.size() > 1 && symbol[0] == u'_' && symbol[1].isUpper()))
        return false;
    // Whole names are compared with regard to case, so "int" is refused but "Int" and "int1" pass.
    return std::none_of(kKeywords.begin(), kKeywords.end(), [&symbol](const char* keyword) {
        return symbol == QLatin1String(keyword);
    });
}

// The text uses size_t without including a header, so whoever places it must include <stddef.h>
// first, as encodeCArray does. The C linkage block lets C and C++ sources refer to the same
// symbols.
QByteArray cArrayDeclarations(const QString& symbol, std::size_t size)
{
    const QByteArray name = symbol.toLatin1();
    return "#ifdef __cplusplus\nextern \"C\" {\n#endif\n"
           "extern const unsigned char " +
           name + '[' + QByteArray::number(static_cast<qulonglong>(size)) +
           "];\n"
           "extern const size_t " +
           name +
           "_size;\n"
           "#ifdef __cplusplus\n}\n#endif\n";
}

// Builds a complete source file: comment, include, declarations, the array and its size constant.
// The count is formed once and used for both the array bound and the constant, so they agree.
QByteArray encodeCArray(const std::uint8_t* data, std::size_t size, const QString& symbol,
                        const QString& comment)
{
    const QByteArray name = symbol.toLatin1();
    const QByteArray count = QByteArray::number(static_cast<qulonglong>(size));
    QByteArray out;
    // "0xAB, " is six characters; a line of 16 starts with four spaces.
    const std::size_t reserved = size / 16 * 100 + 1024;
    out.reserve(static_cast<qsizetype>(reserved));
    // cCommentText keeps the given text from closing the comment early; the spaces around it keep
    // a slash or star at its ends apart from the comment marks.
    out += "/* " + cCommentText(comment) + " */\n";
    out += "#include <stddef.h>\n\n";
    // Declared first, so that the array has external linkage also when compiled as C++.
    out += cArrayDeclarations(symbol, size) + '\n';
    out += "const unsigned char " + name + '[' + count + "] = {\n";
    for (std::size_t at = 0; at < size; at += 16) {
        // Three spaces, because each byte brings a leading space of its own. A full line is 3 + 16
        // * 6 + 1 = 100 characters, the figure used in the reservation above.
        out += "   ";
        for (std::size_t i = at; i < std::min(size, at + 16); ++i) {
            const char hex[] = {' ', '0', 'x', kHexDigits[data[i] >> 4], kHexDigits[data[i] & 0xF],
                                ','};
            // The length is given because the six characters have no closing zero. The comma after
            // the last byte of the array is allowed in C.
            out.append(hex, sizeof hex);
        }
        out += '\n';
    }
    // An array of no bytes is not C: an empty image still has its table, so size > 0.
    out += "};\nconst size_t " + name + "_size = " + count + ";\n";
    return out;
}

namespace {

// Hands the bytes of the ".bin" form to take, in order: the image's, then the erased pad.
template <typename Take>
std::size_t walkBinForm(const FlashImage& image, std::uint32_t finalAddr, bool pad, Take take)
{
    // finalAddr must lie within the data area. take is called once, or twice when there is a pad,
    // and the pointer it gets for the pad is valid only during that call.
    const std::size_t used = flash::kTableSize + finalAddr;
    const std::size_t size = binFormSize(finalAddr, pad);
    take(image.bytes(used), used);
    // Also false for a padded image whose data area is full, where nothing is left to pad.
    if (size > used) {
        const QByteArray erased(static_cast<qsizetype>(size - used), static_cast<char>(0xFF));
        take(reinterpret_cast<const std::uint8_t*>(erased.constData()),
             static_cast<std::size_t>(erased.size()));
    }
    // The size covers both pieces, so it equals the length of the binary file.
    return size;
}

} // namespace

// Covers the table with the header as it now stands in the image, so the header must have been
// written with the same finalAddr.
ImageChecksums checksumBinForm(const FlashImage& image, std::uint32_t finalAddr, bool pad)
{
    ImageChecksums sums;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // zlib returns its starting value for a null buffer. Each later call continues from the last
    // result, so two pieces in order give the same CRC as one joined buffer.
    uLong crc = crc32(0L, Z_NULL, 0);
    sums.size = walkBinForm(image, finalAddr, pad, [&](const std::uint8_t* bytes, std::size_t n) {
        // zlib counts in uInt; the image is far below its range.
        crc = crc32(crc, bytes, static_cast<uInt>(n));
        sha.addData(
            QByteArrayView(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n)));
    });
    sums.crc32 = static_cast<std::uint32_t>(crc);
    // Text of 64 lower-case hex digits.
    sums.sha256 = sha.result().toHex();
    return sums;
}

// The same CRC as checksumBinForm gives, without the cost of the SHA-256 pass.
std::uint32_t crc32BinForm(const FlashImage& image, std::uint32_t finalAddr, bool pad)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    walkBinForm(image, finalAddr, pad, [&](const std::uint8_t* bytes, std::size_t n) {
        crc = crc32(crc, bytes, static_cast<uInt>(n));
    });
    return static_cast<std::uint32_t>(crc);
}

// Always eight lower-case digits: 0x1A2B gives "00001a2b".
QString crc32Text(std::uint32_t crc)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

// All checks come before the header is written, so a refused form changes neither the image nor
// the file.
bool writeFlashOutput(FlashImage& image, std::uint32_t finalAddr, const QString& path,
                      const FlashOutputForm& form, QString* error)
{
    // These cases need no padding, base address or further encoding, so the overload taking a kind
    // writes them from the image's own memory. It returns here only for S-records and C arrays,
    // which are never plain, so there is no endless recursion.
    const bool plain = form.kind == FlashOutputKind::Empty ||
                       ((form.kind == FlashOutputKind::Bin || form.kind == FlashOutputKind::Hex) &&
                        !form.pad && form.base == 0);
    if (plain)
        return writeFlashOutput(image, finalAddr, path, form.kind, error);
    // Has to come before the size is worked out: with padding, a larger finalAddr would make the
    // used part longer than the buffer it is copied into.
    if (finalAddr > flash::kDataSize)
        return failWith(error, QStringLiteral("%1: final address %2 lies beyond the data area")
                                   .arg(path)
                                   .arg(finalAddr, 0, 16));
    const std::size_t size = binFormSize(finalAddr, form.pad);
    // Only these two forms carry addresses in the file; for a binary or a C array the base has no
    // effect and is not checked.
    const bool placed = form.kind == FlashOutputKind::Hex || form.kind == FlashOutputKind::Srec;
    if (placed && !fitsAddressSpace(form.base, size))
        return failWith(error, QStringLiteral("%1: an image of %2 bytes from 0x%3 passes the 4 GiB "
                                              "address space")
                                   .arg(path)
                                   .arg(size)
                                   .arg(form.base, 0, 16));
    const int bits = form.kind == FlashOutputKind::Srec
                         ? srecAddressBits(form.base, size, form.srecAddressBits)
                         : 0;
    // The space check above ensures that 32 bits are enough, so 0 can only come from a width that
    // was asked for. The message can therefore name form.srecAddressBits.
    if (form.kind == FlashOutputKind::Srec && bits == 0)
        return failWith(error, QStringLiteral("%1: an image of %2 bytes from 0x%3 does not fit in "
                                              "%4-bit S-record addresses")
                                   .arg(path)
                                   .arg(size)
                                   .arg(form.base, 0, 16)
                                   .arg(form.srecAddressBits));
    // The header goes in before the bytes are copied; the other way round the file would hold the
    // old header.
    image.writeHeader(finalAddr);
    const QByteArray bin = binFormBytes(image, flash::kTableSize + finalAddr, size);
    // Points into bin, which must stay unchanged until the encoding is done.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bin.constData());
    // Nothing is lost for HEX and S-records, whose base was checked to be below 4 GiB; the other
    // forms do not use the value.
    const auto base = static_cast<std::uint32_t>(form.base);
    QByteArray content;
    switch (form.kind) {
    case FlashOutputKind::Bin:
        content = bin;
        break;
    case FlashOutputKind::Hex:
        content = encodeIntelHex(data, size, base);
        break;
    case FlashOutputKind::Srec:
        // The tool text becomes the header record, where encodeSrec cuts it to 252 bytes of UTF-8.
        content = encodeSrec(data, size, base, bits, form.tool.toUtf8());
        break;
    case FlashOutputKind::CSource:
        content = encodeCArray(data, size, form.symbol,
                               QStringLiteral("TESSAROM flash image written by %1: %2")
                                   .arg(form.tool, form.reportLine));
        break;
    // Already handled as a plain form above; it is listed so that the switch names every kind.
    case FlashOutputKind::Empty:
        break;
    }
    return writeOutputFile(path, content, error);
}

// Makes text fit to stand inside a C block comment on one line: control characters, line breaks
// among them, become spaces, and comment marks are split.
QByteArray cCommentText(const QString& text)
{
    QString safe;
    for (const QChar c : text)
        safe += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c;
    QString before;
    while (before != safe) {
        before = safe;
        safe.replace(QLatin1String("*/"), QLatin1String("* /"));
        safe.replace(QLatin1String("/*"), QLatin1String("/ *"));
    }
    return safe.toUtf8();
}

} // namespace tessarom
