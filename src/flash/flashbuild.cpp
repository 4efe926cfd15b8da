// SPDX-License-Identifier: MIT
#include "flash/flashbuild.h"

#include "flash/flashimage.h"
#include "flash/picturedecodepool.h"
#include "project/parameterimage.h"

#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace tessarom {

namespace {

// Runs the build pass over the icons, notes the pictures that were not stored and works out the
// final address and memory share. runFlashBuild calls the FlashBuild steps in a fixed order:
// prepare, the mode-switch selection, beginPass, one selection and note per icon, endPass. The end
// of the data travels through the shared BuildPassState: beginPass zeroes passEnd and endPass
// copies it to m_finalAddr, which the report reads. Worker threads may decode ahead, but selection
// and notes stay on the calling thread in icon order.
QString notStoredReason(const DecodeResult& r)
{
    if (!r.reason.isEmpty())
        return r.reason;
    switch (r.status) {
    case DecodeStatus::NotOpened:
        return QStringLiteral("cannot be opened");
    case DecodeStatus::NotDecoded:
        return QStringLiteral("cannot be decoded");
    case DecodeStatus::SizeOnly:
        return QStringLiteral("pixel format not supported");
    case DecodeStatus::Decoded:
        break;
    }
    // Reached by a picture that was decoded but still not stored, when the result gives no reason
    // of its own.
    return QStringLiteral("not stored");
}

} // namespace

FlashBuild::FlashBuild(FlashImage& image, BuildPassState& pass) : m_image(image), m_pass(pass) {}

void FlashBuild::prepare()
{
    // Cheap despite the size of the area: fillData just records the value, and the bytes are
    // written when they are needed.
    m_image.fillData(0xFF);
}

void FlashBuild::beginPass()
{
    m_pass.passActive = true;
    m_pass.passEnd = 0;
    m_finalAddr = 0;
    m_notStored.clear();
}

// makeBuildReport takes an icon with a picture path that is absent from this list as stored, so
// each failure has to be noted here.
void FlashBuild::noteIcon(int n, const IconSelection& selection)
{
    // An icon without a picture is skipped silently, as the pass always did.
    if (!selection.hasPicture || selection.stored)
        return;
    m_notStored.push_back({n, selection.fullPath, notStoredReason(selection.result),
                           outcomeOf(selection), selection.result.resourceFailure,
                           selection.result.status});
}

void FlashBuild::endPass()
{
    m_pass.passActive = false;
    m_finalAddr = m_pass.passEnd;
}

// 8388608 is 2^23, so its reciprocal is exact in a float. A finalAddr of 4194304 gives exactly 50.
float FlashBuild::memoryUsedPercent(std::uint32_t finalAddr)
{
    // In single precision, as the device tools have always shown it; the table is not counted.
    return static_cast<float>(finalAddr) * 100.0f * (1.0f / 8388608.0f);
}

QString FlashBuild::Report(std::uint32_t finalAddr)
{
    const float share = memoryUsedPercent(finalAddr);
    char text[64];
    std::snprintf(text, sizeof text, "Final Addr:%lX,Memory used %.2f%%",
                  static_cast<unsigned long>(finalAddr), static_cast<double>(share));
    return QString::fromLatin1(text);
}

int recordListCount(const ParameterImage& image)
{
    // 2048 stays 2048, but 2049 gives 2047.
    const int count = image.IconCount();
    return count <= 2048 ? count : 2047;
}

int buildJobs(int requested)
{
    // parseBuildJobs leaves `jobs` alone when it fails, so an unset or unusable variable leads to
    // the core count. The clamp applies to each source: a request for 40 gives 16.
    int jobs = requested;
    if (jobs <= 0 && !parseBuildJobs(qEnvironmentVariable("TESSAROM_JOBS"), &jobs))
        jobs = QThread::idealThreadCount();
    return std::clamp(jobs, 1, kMaxBuildJobs);
}

// Surrounding blanks are accepted, so " 8 " gives 8. On failure *jobs keeps its value.
bool parseBuildJobs(const QString& text, int* jobs)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1)
        return false;
    *jobs = value;
    return true;
}

FlashBuildResult runFlashBuild(PictureContext& ctx, PictureDescriptor& descriptor,
                               const ParameterImage& image, const QString& rootDir,
                               const BuildIconObserver& observer, int jobs,
                               const std::function<void(std::uint32_t dataEnd)>& stored)
{
    FlashBuild build(ctx.flash, ctx.pass);
    build.prepare();
    // The readers keep their memory from one picture to the next for the length of the pass.
    ReaderMemory memory;
    // Points ctx at the local memory and puts the former pointer back on every exit, exceptions
    // included. It is declared after `memory` and so destroyed before it, which keeps ctx from
    // holding a dangling pointer.
    const struct MemoryInUse
    {
        PictureContext& ctx;
        ReaderMemory* outside;
        ~MemoryInUse() { ctx.readerMemory = outside; }
    } inUse{ctx, std::exchange(ctx.readerMemory, &memory)};
    const int n = recordListCount(image);
    // The pass decodes too, whatever no worker has started: one thread fewer.
    const int threads = std::min(buildJobs(jobs), n) - 1;
    // Stays null when there is nothing to share out. With 8 jobs and 3 icons two workers start;
    // with one job, or at most one icon, none do and the pass decodes by itself.
    std::unique_ptr<PictureDecodePool> pool;
    if (threads > 0) {
        // Zero-based: paths[0] belongs to icon 1, which the pass fetches with take(0).
        std::vector<QString> paths;
        paths.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i)
            paths.push_back(iconPictureFullPath(image, rootDir, i));
        pool = std::make_unique<PictureDecodePool>(
            std::move(paths), threads, ctx.pngTrace != nullptr, PictureDecodePool::kPatience,
            ctx.headersOnly ? PictureDecodePool::Decoder(probeAhead)
                            : PictureDecodePool::Decoder());
    }
    // The mode switch to icon mode runs the selection once with no entry selected.
    ctx.view.composite = 0;
    // Must come before beginPass, which resets passEnd, so that this selection stays out of the
    // pass.
    const IconSelection modeSwitch = selectIconPicture(ctx, descriptor, image, rootDir, 0);
    if (observer)
        observer(0, modeSwitch);
    build.beginPass();
    std::vector<BuildInput> inputs;
    for (int i = 0; i < n; ++i) {
        const PictureAhead* ahead = pool ? pool->take(static_cast<std::size_t>(i)) : nullptr;
        const IconSelection selection =
            selectIconPicture(ctx, descriptor, image, rootDir, i + 1, ahead);
        build.noteIcon(i + 1, selection);
        if (selection.hasPicture)
            inputs.push_back({i + 1, selection.fullPath, selection.result.source});
        if (observer)
            observer(i + 1, selection);
        if (stored)
            stored(ctx.pass.passEnd);
    }
    // finalAddr() and report() give 0 until endPass has copied the end address, so the result is
    // put together after it.
    build.endPass();
    return {build.finalAddr(), build.report(), build.notStored(), std::move(inputs)};
}

} // namespace tessarom
