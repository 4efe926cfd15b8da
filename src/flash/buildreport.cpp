// SPDX-License-Identifier: MIT
#include "flash/buildreport.h"

#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/imageforms.h"
#include "project/parameterimage.h"
#include "project/projectjson.h"

#include <QStringList>
#include <charconv>
#include <unordered_map>

namespace tessarom {

namespace {

// Gathers the facts of a finished build into a BuildReport and renders that as JSON.
// makeBuildReport walks icons 1..N and joins three sources: descriptions and paths from the
// parameter image, failures from the build result, and placement from the flash table. It leaves
// the checksums, the tool fields and the array symbol at their defaults, so the caller sets those
// before the report is written out. The small helpers return finished JSON fragments, which
// buildReportJson joins without further escaping.
QByteArray quoted(const QString& text)
{
    return jsonString(text).toUtf8();
}

// The shortest decimal that reads back as the same float.
QByteArray floatText(float value)
{
    char text[32];
    // to_chars writes no terminating zero and ignores the locale, so the length comes from `end`
    // and the decimal sign is always a point: 0.5f gives "0.5".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? QByteArray(text, static_cast<qsizetype>(end - text))
                             : QByteArray("0");
}

QByteArray reportField(const char* key, const QByteArray& value)
{
    // The value must already be encoded JSON, and the key is not escaped, so keys have to be plain
    // text.
    return QByteArray("\"") + key + "\": " + value;
}

QByteArray Number(std::uint64_t value)
{
    return QByteArray::number(static_cast<qulonglong>(value));
}

QByteArray iconJson(const IconReport& icon)
{
    const bool stored = icon.stored();
    // Placement is written as null for an icon that was not stored; a 0 would read as a real
    // offset, the first place in the data area.
    const auto placed = [stored](std::uint64_t value) {
        return stored ? Number(value) : QByteArray("null");
    };
    const QList<QByteArray> fields{
        reportField("number", Number(static_cast<std::uint64_t>(icon.number))),
        reportField("description", quoted(icon.description)),
        reportField("picturePath", quoted(icon.picturePath)),
        reportField("status", quoted(outcomeName(icon.status))),
        reportField("reason", icon.reason.isEmpty() ? QByteArray("null") : quoted(icon.reason)),
        reportField("offset", placed(icon.offset)),
        reportField("address", placed(icon.address())),
        reportField("size", placed(icon.size)),
        reportField("width", placed(icon.width)),
        reportField("height", placed(icon.height)),
        reportField("pixelFormat",
                    stored ? quoted(icon.mono ? QStringLiteral("mono1") : QStringLiteral("rgb565"))
                           : QByteArray("null")),
    };
    QByteArray text = "    {";
    for (qsizetype i = 0; i < fields.size(); ++i)
        text += (i ? ", " : "") + fields[i];
    return text + '}';
}

} // namespace

std::uint32_t IconReport::address() const
{
    // Table offsets count from the start of the data area, which follows the table in the file:
    // offset 0x200 lies at 0x10200. An icon that was not stored still yields a plausible address,
    // the table size, so check stored() first.
    return static_cast<std::uint32_t>(flash::kTableSize) + offset;
}

QString outcomeName(IconOutcome outcome)
{
    // These names go into the JSON, so changing one changes what its readers see. A value outside
    // the enum falls through to a null string.
    switch (outcome) {
    case IconOutcome::Stored:
        return QStringLiteral("stored");
    case IconOutcome::NoPicture:
        return QStringLiteral("noPicture");
    case IconOutcome::Missing:
        return QStringLiteral("missing");
    case IconOutcome::NotDecoded:
        return QStringLiteral("notDecoded");
    case IconOutcome::Refused:
        return QStringLiteral("refused");
    }
    return {};
}

BuildReport makeBuildReport(const ParameterImage& image, const FlashImage& flash,
                            const FlashBuildResult& result, const QString& output)
{
    BuildReport report;
    report.output = output;
    report.format = outputKindForPath(output); // the command line sets its own forms
    // The table plus the data in use, with no padding counted: a finalAddr of 0x1000 gives
    // 0x11000.
    report.imageSize = flash::kTableSize + result.finalAddr;
    report.finalAddr = result.finalAddr;
    report.percent = FlashBuild::memoryUsedPercent(result.finalAddr);
    report.reportLine = result.report;
    // Holds pointers into result.notStored, which must stay unchanged while the map is in use. If
    // a number were listed twice, the first note would win.
    std::unordered_map<int, const IconNotStored*> notStored;
    for (const IconNotStored& icon : result.notStored)
        notStored.emplace(icon.number, &icon);
    // The same limit as the build pass uses, so the report covers the icons the pass visited.
    const int count = recordListCount(image);
    report.icons.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        IconReport icon;
        icon.number = n;
        icon.description = image.iconDescription(n);
        icon.picturePath = image.iconPicturePath(n);
        // Failures are looked up first, so the table entry of an icon that was not stored is never
        // read as its placement. An icon with neither a note nor a picture path keeps the default
        // status NoPicture and zero placement.
        if (const auto it = notStored.find(n); it != notStored.end()) {
            icon.status = it->second->outcome;
            icon.reason = it->second->reason;
        } else if (!icon.picturePath.isEmpty()) {
            // The pass names every icon with a picture that it did not store.
            const PictureEntry entry = flash.entry(static_cast<std::size_t>(n));
            icon.status = IconOutcome::Stored;
            icon.offset = entry.offset;
            icon.size = EntryDataSize(entry);
            icon.width = entry.width;
            icon.height = entry.height;
            icon.mono = entry.flags == flash::kFlagMono;
        }
        report.icons.push_back(icon);
    }
    return report;
}

QByteArray buildReportJson(const BuildReport& report)
{
    QByteArray text = "{\n";
    // The list fixes the key order, which a QJsonObject would sort. usedBytes repeats finalAddr
    // because that address counts from the start of the data area. The format Empty is written as
    // "bin".
    const QList<QByteArray> head{
        reportField("output", quoted(report.output)),
        reportField("format", quoted(report.format == FlashOutputKind::Empty
                                         ? QStringLiteral("bin")
                                         : flashOutputKindName(report.format))),
        reportField("finalAddr", Number(report.finalAddr)),
        reportField("usedBytes", Number(report.finalAddr)),
        reportField("dataAreaBytes", Number(flash::kDataSize)),
        reportField("percent", floatText(report.percent)),
        reportField("imageSize", Number(report.imageSize)),
        reportField("imageCrc32", quoted(crc32Text(report.imageCrc32))),
        reportField("imageSha256", quoted(QString::fromLatin1(report.imageSha256))),
        reportField("tool", "{" + reportField("name", quoted(report.toolName)) + ", " +
                                reportField("version", quoted(report.toolVersion)) + "}"),
    };
    // Each head field can end in a comma because the "icons" array always follows.
    for (const QByteArray& field : head)
        text += "  " + field + ",\n";
    text += "  \"icons\": [";
    for (std::size_t i = 0; i < report.icons.size(); ++i)
        text += (i ? ",\n" : "\n") + iconJson(report.icons[i]);
    // Without icons the array closes on the same line as "[]"; otherwise the bracket gets a line
    // of its own after the last icon.
    text += report.icons.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

} // namespace tessarom
