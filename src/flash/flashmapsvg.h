// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace tessarom {

struct FlashMapLayout;

// The map as a standalone SVG document: one group per block with an SVG <title> (shown on
// hover), class "table", "rgb565", "mono1" or "free", and data-icon on a picture. The same
// layout gives the same bytes.
QByteArray flashMapSvg(const FlashMapLayout& map);

} // namespace tessarom
