// SPDX-License-Identifier: MIT
#pragma once

#include "flash/loadpicture.h"
#include "pictures/decoderesult.h"

#include <QString>
#include <functional>
#include <vector>

namespace tessarom {

class ParameterImage;

// What the icon-mode selection did with icon n's picture.
struct IconSelection
{
    QString fullPath;        // root dir + PicturePath; empty when the icon has no picture
    bool hasPicture = false; // PicturePath was not empty, so LoadPicture ran
    DecodeResult result;     // LoadPicture's result (meaningful when hasPicture)
    bool stored = false;     // StorePicture wrote entry n and its data
};

// What became of an icon's picture: stored; no picture path; the file cannot be opened; no
// reader for its ending, or not decodable; decoded but refused by the flash image.
enum class IconOutcome
{
    Stored,
    NoPicture,
    Missing,
    NotDecoded,
    Refused,
};

IconOutcome outcomeOf(const IconSelection& selection);

// The picture work of selecting icon n in icon mode: position from the icon's XS/YS, clear
// the frame, load (and thereby store) its picture. Icons outside the table read as empty.
// The caller sets ctx.view.composite (0 for icon mode).
// With `ahead`, the picture decoded ahead for this icon's path is taken instead of reading it.
IconSelection selectIconPicture(PictureContext& ctx, PictureDescriptor& descriptor,
                                const ParameterImage& image, const QString& rootDir, int n,
                                const PictureAhead* ahead = nullptr);

// The path the selection of icon n loads; empty when the icon has no picture.
QString iconPictureFullPath(const ParameterImage& image, const QString& rootDir, int n);

// A picture of a selection that was not drawn (missing, undecodable, no reader): its full
// path and the reader's result, whose reason says why.
struct UnshownPicture
{
    QString path;
    DecodeResult result;
};

// The picture work of selecting message m: clear the frame, then load every icon of the
// message (at most 20 slots; slots naming no icon of the table are skipped) at its position.
// The caller sets ctx.view.composite (non-zero for message mode). Returns the pictures of
// the message's icons that could not be drawn (icons without a picture are not counted).
// With `ahead`, each picture it gives for a path is taken instead of reading that path.
using PictureLookup = std::function<const PictureAhead*(const QString& path)>;
std::vector<UnshownPicture> composeMessage(PictureContext& ctx, PictureDescriptor& descriptor,
                                           const ParameterImage& image, const QString& rootDir,
                                           int m, const PictureLookup& ahead = {});

} // namespace tessarom
