// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tessarom {

struct BuildReport;

// The C identifier part made from an icon's description: upper-cased, every character other
// than A-Z, 0-9 and _ as _; empty when the result would not start with a letter (so that it
// can never read like an icon number).
QString iconMacroName(const QString& description);

// The macro names of the stored icons in report order, duplicates numbered (LOGO, LOGO_2);
// an empty name where the description makes none.
std::vector<QString> iconMacroNames(const BuildReport& report);

// A C99 header of the flash map: include guard, the table's address and entry size, and per
// stored icon TESSAROM_ICON_<n>_ADDR, _SIZE, _WIDTH, _HEIGHT (the address being the place in
// the image file), the same under the icon's name where it has one, the description as a
// comment; the image's size and CRC-32 and the tool's version; for an image written as a C
// array, that array's declarations.
QByteArray flashMapHeader(const BuildReport& report);

} // namespace tessarom
