// SPDX-License-Identifier: MIT
#include "flash/selection.h"

#include "project/parameterimage.h"

#include <algorithm>

namespace tessarom {

namespace {

// No picture of its own: the single-picture view shows nothing, not the cleared frame in the
// shape of the picture shown before.
void forgetPicture(PictureContext& ctx)
{
    ctx.view.pictureWidth = 0;
    ctx.view.pictureHeight = 0;
    requestRepaint(ctx);
}

} // namespace

// An icon without a path gives an empty string, not the root directory joined with nothing, so
// callers can test the result for emptiness.
QString iconPictureFullPath(const ParameterImage& image, const QString& rootDir, int n)
{
    const QString path = image.iconPicturePath(n);
    return path.isEmpty() ? QString() : fullPicturePath(rootDir, path);
}

IconSelection selectIconPicture(PictureContext& ctx, PictureDescriptor& descriptor,
                                const ParameterImage& image, const QString& rootDir, int n,
                                const PictureAhead* ahead)
{
    IconSelection selection;
    // The position is set even when the icon turns out to have no picture; descriptor.number
    // changes only when there is one to load.
    descriptor.x = image.iconXS(n);
    descriptor.y = image.iconYS(n);
    const QString path = image.iconPicturePath(n);
    if (path.isEmpty()) {
        // The frame is cleared first, so the repaint that forgetPicture requests comes after both
        // the frame and the size are reset.
        ClearFrame(ctx);
        forgetPicture(ctx);
        return selection;
    }
    selection.hasPicture = true;
    selection.fullPath = iconPictureFullPath(image, rootDir, n);
    ClearFrame(ctx);
    descriptor.number = static_cast<std::uint16_t>(n);
    selection.result = LoadPicture(ctx, selection.fullPath, descriptor, ahead);
    selection.stored = selection.result.stored;
    // With Decoded or SizeOnly the view's picture size is left alone, even if the picture was not
    // stored.
    if (selection.result.status == DecodeStatus::NotOpened ||
        selection.result.status == DecodeStatus::NotDecoded)
        forgetPicture(ctx);
    return selection;
}

IconOutcome outcomeOf(const IconSelection& selection)
{
    // Tested first because without a picture the result is only a default and its status means
    // nothing.
    if (!selection.hasPicture)
        return IconOutcome::NoPicture;
    if (selection.stored)
        return IconOutcome::Stored;
    switch (selection.result.status) {
    // Stored pictures have already returned above, so a decoded one here was not taken into the
    // flash image.
    case DecodeStatus::Decoded:
        return IconOutcome::Refused;
    case DecodeStatus::NotOpened:
        return hasPictureReader(selection.fullPath) ? IconOutcome::Missing
                                                    : IconOutcome::NotDecoded;
    case DecodeStatus::NotDecoded:
    case DecodeStatus::SizeOnly:
        break;
    }
    return IconOutcome::NotDecoded;
}

std::vector<UnshownPicture> composeMessage(PictureContext& ctx, PictureDescriptor& descriptor,
                                           const ParameterImage& image, const QString& rootDir,
                                           int m, const PictureLookup& ahead)
{
    std::vector<UnshownPicture> unshown;
    // Cleared once, before the loop: clearing for each icon would wipe the pictures already
    // placed.
    ClearFrame(ctx);
    // A message claiming 25 icons is read for its 20 slots only; a count of zero or less skips the
    // loop.
    const int slotCount =
        std::min<int>(image.messageTotalIcons(m), static_cast<int>(layout::kMsgSlots));
    for (int k = 0; k < slotCount; ++k) {
        const int v = image.messageIcon(m, k);
        if (!ParameterImage::isIcon(v))
            continue;
        descriptor.x = image.iconXS(v);
        descriptor.y = image.iconYS(v);
        // The message's number, not the icon's: nothing is stored in message mode.
        descriptor.number = static_cast<std::uint16_t>(m);
        const QString path = fullPicturePath(rootDir, image.iconPicturePath(v));
        // An empty lookup is tested before the call, since calling an empty std::function throws.
        const DecodeResult result =
            LoadPicture(ctx, path, descriptor, ahead ? ahead(path) : nullptr);
        // A failure does not end the loop, so the remaining icons are still drawn.
        if (!image.iconPicturePath(v).isEmpty() && result.status != DecodeStatus::Decoded)
            unshown.push_back({path, result});
    }
    return unshown;
}

} // namespace tessarom
