// SPDX-License-Identifier: MIT
#pragma once

#include "flash/flashoutput.h"
#include "flash/selection.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessarom {

class FlashImage;
class ParameterImage;
struct BuildPassState;

// An icon whose picture the build pass did not store (an icon without picture is not one).
struct IconNotStored
{
    int number = 0;
    QString path;
    QString reason;
    IconOutcome outcome = IconOutcome::Missing;
    // Not stored because the system lacked memory or another resource to read it (see
    // DecodeResult): the build's failure, not the picture's.
    bool resourceFailure = false;
    DecodeStatus status = DecodeStatus::NotOpened; // what the reader made of the file
};

// The "GET BIN" pass as steps, so that the GUI can run its dialogs and per-icon selection
// side effects in between:
//   prepare(); [dialogs]; [mode switch: selectIconPicture(.., 0)]; beginPass();
//   for i in 0..N-1: noteIcon(i + 1, selectIconPicture(.., i + 1)); endPass();
//   writeFlashOutput(image, finalAddr(), path, &error); show report().
class FlashBuild
{
public:
    FlashBuild(FlashImage& image, BuildPassState& pass);

    void prepare();   // fills the whole PictureData with 0xFF
    void beginPass(); // passActive, passEnd = 0; forgets earlier notes
    void noteIcon(int n, const IconSelection& selection);
    void endPass(); // clears passActive; finalAddr = passEnd

    std::uint32_t finalAddr() const { return m_finalAddr; }
    const std::vector<IconNotStored>& notStored() const { return m_notStored; }
    QString report() const { return Report(m_finalAddr); }

    // "Final Addr:%lX,Memory used %.2f%%", the share worked out in single precision.
    static QString Report(std::uint32_t finalAddr);
    // The "Memory used" figure: finalAddr * 100 / 8,388,608 in single precision.
    static float memoryUsedPercent(std::uint32_t finalAddr);

private:
    FlashImage& m_image;
    BuildPassState& m_pass;
    std::uint32_t m_finalAddr = 0;
    std::vector<IconNotStored> m_notStored;
};

// Entries of the icon record list: IconCount when at most 2048, else 2047.
int recordListCount(const ParameterImage& image);

// A picture the pass looked for, and the file its reader opened there (none: nothing was
// opened, or the path has no reader).
struct BuildInput
{
    int number = 0;
    QString path;
    FileIdentity file;
};

struct FlashBuildResult
{
    std::uint32_t finalAddr = 0;
    QString report;
    std::vector<IconNotStored> notStored;
    std::vector<BuildInput> inputs; // every icon with a picture, in order
};

// Told about every selection of a build in order: n = 0 for the mode switch before the pass,
// then icons 1..N, each after its picture was placed and stored.
using BuildIconObserver = std::function<void(int n, const IconSelection& selection)>;

// Threads that decode pictures ahead of the pass.
constexpr int kMaxBuildJobs = 16;
// `requested` when positive, else TESSAROM_JOBS when it holds a valid count, else the cores
// this process may run on; never more than kMaxBuildJobs.
int buildJobs(int requested = 0);
// A job count as --jobs and TESSAROM_JOBS give it: a whole number of at least 1.
bool parseBuildJobs(const QString& text, int* jobs);

// The whole pass as the GUI runs it (icon mode, the mode-switch selection of icon 0 outside
// the pass, then icons 1..N in the pass). The header is written by writeFlashOutput.
// With more than one job (buildJobs(jobs)), worker threads decode the pictures ahead into
// buffers of their own while the pass places, stores and reports them in icon order from
// the state the one-job pass has: the image, the result, the observer's calls and the
// buffers are the same whatever the count.
// `stored`, when set, is told after every icon how far the data reaches
// (BuildPassState::passEnd); unlike the observer it does not look at the picture buffers.
FlashBuildResult runFlashBuild(PictureContext& ctx, PictureDescriptor& descriptor,
                               const ParameterImage& image, const QString& rootDir,
                               const BuildIconObserver& observer = {}, int jobs = 0,
                               const std::function<void(std::uint32_t dataEnd)>& stored = {});

} // namespace tessarom
