// SPDX-License-Identifier: MIT
#include "flash/flashmapsvg.h"

#include "flash/flashmap.h"

#include <QXmlStreamWriter>

namespace tessarom {

namespace {

// Fixed notation, at most three decimals, no trailing zeros: the same value, the same text.
QString coordinate(double value)
{
    // Three decimals are always written, so there is a point to stop at and the zeros of a whole
    // number survive: 1024 becomes "1024.000", then "1024." and "1024". A tiny negative value such
    // as -0.0001 ends as "-0", which is turned into "0".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Anything above the low 24 bits is dropped, and short values are padded to six digits: 0xFF gives
// "#0000ff".
QString colour(std::uint32_t rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// XML 1.0 has no place for control characters other than tab and line ends, and UTF-8
// none for a surrogate without its partner: the writer's encoder would stop on one and
// leave every name after it empty. Such a surrogate becomes U+FFFD.
QString xmlText(const QString& text)
{
    QString safe = text;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        // A complete pair is stepped over as a whole; otherwise its second half would be looked at
        // alone and replaced. The length test comes first, so a high surrogate at the very end
        // counts as alone.
        if (c.isHighSurrogate() && i + 1 < safe.size() && safe.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            safe[i] = QChar::ReplacementCharacter;
        else if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0xFFFE ||
                 c.unicode() == 0xFFFF)
            safe[i] = QChar(u' ');
    }
    // Each replacement is one unit for one unit, so the length stays the same. A carriage return
    // becomes a space too; only tab and line feed are kept.
    return safe;
}

// These names are part of the output, where style sheets and scripts can select on them. Free
// leaves the switch and shares the return at the end, which also serves a value outside the
// enumeration.
const char* cssClassOf(MapBlockKind kind)
{
    switch (kind) {
    case MapBlockKind::Table:
        return "table";
    case MapBlockKind::Rgb565:
        return "rgb565";
    case MapBlockKind::Mono1:
        return "mono1";
    case MapBlockKind::Free:
        break;
    }
    return "free";
}

// The empty element stays open for attributes until the next element or text is written, so a
// caller may still add its own, as the legend does with fill.
void writeRect(QXmlStreamWriter& xml, const MapRect& r)
{
    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("x"), coordinate(r.x));
    xml.writeAttribute(QStringLiteral("y"), coordinate(r.y));
    xml.writeAttribute(QStringLiteral("width"), coordinate(r.width));
    xml.writeAttribute(QStringLiteral("height"), coordinate(r.height));
}

} // namespace

QByteArray flashMapSvg(const FlashMapLayout& map)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("svg"));
    // A standalone document needs this namespace; without it a viewer sees plain XML elements and
    // draws nothing.
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("width"), coordinate(map.width));
    xml.writeAttribute(QStringLiteral("height"), coordinate(map.height));
    // The view box has the size of the document, so one unit is one layout pixel, and a viewer
    // that scales the image scales all of it alike.
    xml.writeAttribute(
        QStringLiteral("viewBox"),
        QStringLiteral("0 0 %1 %2").arg(coordinate(map.width), coordinate(map.height)));
    xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("sans-serif"));
    xml.writeAttribute(QStringLiteral("font-size"), QStringLiteral("12"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("TESSAROM flash map"));

    // SVG paints in document order, so the white ground must come before the blocks, and the
    // frames and texts after them.
    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("width"), QStringLiteral("100%"));
    xml.writeAttribute(QStringLiteral("height"), QStringLiteral("100%"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#ffffff"));

    for (const MapBlock& block : map.blocks) {
        xml.writeStartElement(QStringLiteral("g"));
        xml.writeAttribute(QStringLiteral("class"), QLatin1String(cssClassOf(block.kind)));
        if (block.icon != 0)
            xml.writeAttribute(QStringLiteral("data-icon"), QString::number(block.icon));
        // Fill is set on the group and inherited by its rectangles, so it must be written before
        // the first child closes the start tag. The title likewise covers the rectangles of both
        // views.
        xml.writeAttribute(QStringLiteral("fill"), colour(block.fill));
        xml.writeTextElement(QStringLiteral("title"), xmlText(block.title));
        for (const MapRect& r : block.rects)
            writeRect(xml, r);
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("g"));
    // Without "none" the frames would be filled black, the SVG default, and hide the blocks.
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#404040"));
    for (const MapRect& r : map.frames)
        writeRect(xml, r);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("legend"));
    xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#404040"));
    for (const MapSwatch& s : map.swatches) {
        writeRect(xml, s.rect);
        // Goes onto the rect that writeRect has just left open; nothing may be written between the
        // two calls.
        xml.writeAttribute(QStringLiteral("fill"), colour(s.fill));
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#202020"));
    for (const MapText& t : map.texts) {
        xml.writeStartElement(QStringLiteral("text"));
        xml.writeAttribute(QStringLiteral("x"), coordinate(t.x));
        // SVG places text by its baseline, which is what MapText holds, so no shift is needed.
        xml.writeAttribute(QStringLiteral("y"), coordinate(t.y));
        if (t.heading)
            xml.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
        // The writer escapes characters such as < and &; xmlText deals with those that XML cannot
        // hold even when escaped.
        xml.writeCharacters(xmlText(t.text));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace tessarom
