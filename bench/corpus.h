// SPDX-License-Identifier: MIT
#pragma once

// Reproducible picture projects for the benchmarks and the byte-for-byte checks of the build:
// each is a folder with varnholt.pa and its pictures under Tessarom/pics.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tessarom::bench {

struct CorpusSummary
{
    int icons = 0;
    std::uint64_t pixels = 0;
    std::uint64_t dataBytes = 0; // what the build stores, when every picture is stored
    QStringList pictures;        // full paths of the pictures written
    QStringList iconPictures;    // the full picture path of every icon that has one, in order
};

// Names: "mixed" (1023 icons: RGBA, RGB and palette PNG, JPEG, 24- and 1-bit BMP, 16 px up to
// 480 x 272, about 7.9 MB of flash data), "large" (two 1920 x 1080 pictures), "tiny" (1023
// icons of 16 x 16), "empty" (no icons), "tricky" (pictures that fail, stop part-way, give
// only their size, do not fit, repeat, or have no picture at all, between good ones).
QStringList corpusNames();

// Writes corpus `name` into `folder` (created), with pictures.txt listing iconPictures one a
// line; returns false with `error` set on failure.
bool writeCorpus(const QString& name, const QString& folder, CorpusSummary* summary,
                 QString* error);

inline QString corpusProject(const QString& folder)
{
    return folder + QStringLiteral("/varnholt.pa");
}
inline QString corpusRoot(const QString& folder)
{
    return folder + QStringLiteral("/Tessarom");
}

} // namespace tessarom::bench
