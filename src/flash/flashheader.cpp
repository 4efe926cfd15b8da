// SPDX-License-Identifier: MIT
#include "flash/flashheader.h"

#include "flash/buildreport.h"
#include "flash/flashimage.h"
#include "flash/imageforms.h"

#include <set>

namespace tessarom {

namespace {

// Renders a BuildReport as the text of a C header made of #define lines. flashMapHeader writes the
// image-wide values first, then array declarations if there is an array symbol, then a block per
// stored icon. The names come from iconMacroNames, which returns one item per stored icon, empty
// where no name can be made. flashMapHeader walks that list in step with the icons, so both
// functions must skip the same ones.
QByteArray Hex(std::uint32_t value)
{
    // 0x1F400 becomes 0x0001F400u. Upper-casing covers just the digits, so the prefix stays "0x".
    return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(8, '0') + 'u';
}

QByteArray defineLine(const QByteArray& name, const QByteArray& value)
{
    return "#define " + name + ' ' + value + '\n';
}

} // namespace

QString iconMacroName(const QString& description)
{
    QString name = description.toUpper();
    // Works on UTF-16 units after upper-casing, so a character outside the basic plane becomes two
    // underscores. "Log-in 2" gives LOG_IN_2.
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!keep)
            c = QChar(u'_');
    }
    // "3D view" has become 3D_VIEW by now and is refused, as is a name that starts with an
    // underscore.
    if (name.isEmpty() || name.front().unicode() < u'A' || name.front().unicode() > u'Z')
        return {};
    return name;
}

std::vector<QString> iconMacroNames(const BuildReport& report)
{
    std::vector<QString> names;
    std::set<QString> taken;
    for (const IconReport& icon : report.icons) {
        if (!icon.stored())
            continue;
        const QString base = iconMacroName(icon.description);
        QString name = base;
        // Numbering goes on until the name is free, and numbered names count as taken too. After
        // two icons called "Logo" have given LOGO and LOGO_2, an icon called "Logo_2" gets
        // LOGO_2_2.
        for (int k = 2; !name.isEmpty() && taken.count(name); ++k)
            name = QStringLiteral("%1_%2").arg(base).arg(k);
        if (!name.isEmpty())
            taken.insert(name);
        // Empty names are added as well, because the list is read by position among the stored
        // icons.
        names.push_back(name);
    }
    return names;
}

QByteArray flashMapHeader(const BuildReport& report)
{
    const QByteArray guard = "TESSAROM_FLASH_MAP_H";
    QByteArray text = "/* Flash map of a TESSAROM image: " + cCommentText(report.reportLine) +
                      " */\n"
                      "/* Addresses are places in the image file; the data of a picture lies at\n"
                      "   its address, the table entry of icon n at n * entry size. */\n"
                      "#ifndef " +
                      guard + "\n#define " + guard + "\n\n";
    text += defineLine("TESSAROM_TABLE_ADDR", Hex(0));
    text += defineLine("TESSAROM_TABLE_ENTRY_SIZE", QByteArray::number(flash::kEntrySize) + 'u');
    text += defineLine("TESSAROM_TABLE_ENTRY_COUNT", QByteArray::number(flash::kEntryCount) + 'u');
    text += defineLine("TESSAROM_DATA_ADDR", Hex(flash::kTableSize));
    text += defineLine("TESSAROM_FINAL_ADDR", Hex(report.finalAddr));
    text += defineLine("TESSAROM_IMAGE_SIZE", Hex(static_cast<std::uint32_t>(report.imageSize)));
    text += defineLine("TESSAROM_IMAGE_CRC32", Hex(report.imageCrc32));
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would be doubled and the quote would end the string early.
    text += defineLine(
        "TESSAROM_TOOL_VERSION",
        '"' + cCommentText(report.toolVersion).replace('\\', "\\\\").replace('"', "\\\"") + '"');
    if (!report.arraySymbol.isEmpty())
        text += "\n#include <stddef.h>\n\n" +
                cArrayDeclarations(report.arraySymbol, static_cast<std::size_t>(report.imageSize));
    const std::vector<QString> names = iconMacroNames(report);
    std::size_t k = 0;
    for (const IconReport& icon : report.icons) {
        if (!icon.stored())
            continue;
        const QByteArray prefix = "TESSAROM_ICON_" + QByteArray::number(icon.number);
        text += "\n/* icon " + QByteArray::number(icon.number) + ' ' +
                cCommentText(icon.description) + (icon.mono ? ", 1 bit" : ", RGB565") + " */\n";
        text += defineLine(prefix + "_ADDR", Hex(icon.address()));
        text += defineLine(prefix + "_SIZE", QByteArray::number(icon.size) + 'u');
        text += defineLine(prefix + "_WIDTH", QByteArray::number(icon.width) + 'u');
        text += defineLine(prefix + "_HEIGHT", QByteArray::number(icon.height) + 'u');
        // k advances before the test for an empty name, so an icon without a name still uses up
        // its place in the list.
        const QString& name = names[k++];
        if (name.isEmpty())
            continue;
        const QByteArray alias = "TESSAROM_ICON_" + name.toLatin1();
        // The named macros expand to the numbered ones, so each value is written once. toLatin1
        // loses nothing, as the name holds just A-Z, 0-9 and underscores.
        for (const char* field : {"_ADDR", "_SIZE", "_WIDTH", "_HEIGHT"})
            text += defineLine(alias + field, prefix + field);
    }
    text += "\n#endif /* " + guard + " */\n";
    return text;
}

} // namespace tessarom
