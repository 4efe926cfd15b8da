// SPDX-License-Identifier: MIT
#pragma once

#include "cli/screenrenderer.h"

#include <QJsonValue>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tessarom {
class ParameterImage;
}

namespace tessarom::cli {

// One side of a comparison: a project and the root of its picture paths.
struct DiffSide
{
    const ParameterImage* image = nullptr;
    QString rootDir;
};

struct FieldChange
{
    QString name; // as export names it: "xs", "picturePath", "icons", ...
    QJsonValue oldValue;
    QJsonValue newValue;
};

// Where the pixels of a screen differ; a screen only one side has differs everywhere.
struct ScreenChange
{
    bool oldShown = true;
    bool newShown = true;
    long long pixels = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What differs in one record.
struct RecordChange
{
    Screen record;
    enum class Status
    {
        Changed,
        Added,   // beyond the old project's count
        Removed, // beyond the new project's count
    };
    Status status = Status::Changed;
    std::vector<FieldChange> fields;
    bool pictureContentChanged = false; // the same picture path names a file of other bytes
    QString picturePath;                // then the new side's full path of it
    std::optional<ScreenChange> screen;
};

struct ProjectDiff
{
    std::vector<FieldChange> counts; // iconCount, messageCount
    std::vector<RecordChange> records;
    bool empty() const { return counts.empty() && records.empty(); }
};

// Called with every screen whose pixels differ, on the thread that compared it, with both
// renderers still holding it (nullptr for a side that has no such screen).
using ChangedScreenSink = std::function<bool(Screen screen, const ScreenRenderer* oldScreen,
                                             const ScreenRenderer* newScreen, QString* error)>;

// Compares two projects: fields of every icon and message up to the larger count, picture
// files under unchanged paths by content, and then the pixels of each screen whose inputs
// (its pictures' paths, positions and bytes) differ, drawn as render draws them; a screen
// whose inputs are equal is not drawn at all. Returns false with `error` when a sink fails.
bool compareProjects(const DiffSide& oldSide, const DiffSide& newSide, int width, int height,
                     int jobs, ProjectDiff& diff, const ChangedScreenSink& sink, QString* error);

} // namespace tessarom::cli
