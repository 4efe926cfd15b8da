// SPDX-License-Identifier: MIT
#include "cli/importcommand.h"

#include "app/inputfile.h"
#include "app/outputguard.h"
#include "cli/projectinput.h"
#include "project/parameterfile.h"
#include "project/projectjson.h"
#include "project/projectlock.h"
#include "project/projectwrite.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace tessarom::cli {

namespace {

// Far more than the largest project (1023 icons and 511 messages take about 300 KiB).
constexpr qint64 kMaxJsonSize = qint64{64} << 20;

// A file of another length is no project: "--project notes.txt" is a slip of the hand, and
// its content is kept, as the desktop tool keeps it, before the import takes its place.
// Returns the status to end with when it cannot be kept.
std::optional<int> keepNonProjectAside(const QString& path, const CliIo& io)
{
    const NonProjectCopy copy = tessarom::keepNonProjectAside(path);
    if (!copy.error.isEmpty()) {
        io.error(QStringLiteral("%1: not written: it had %2 bytes, not %3, and its copy could "
                                "not be kept: %4")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(copy.size)
                     .arg(layout::kFileSize)
                     .arg(copy.error));
        return kFailure;
    }
    if (!copy.backup.isEmpty())
        io.error(QStringLiteral("warning: %1: it had %2 bytes, not %3, and is no project: the "
                                "old content is kept as %4")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(copy.size)
                     .arg(layout::kFileSize)
                     .arg(QDir::toNativeSeparators(copy.backup)));
    return std::nullopt;
}

} // namespace

void ImportCommand::declare(QCommandLineParser& parser) const
{
    parser.addPositionalArgument(QStringLiteral("JSON"),
                                 QStringLiteral("The project JSON to read; - for standard input."));
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file to write."),
                      QStringLiteral("FILE")});
}

int ImportCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        io.error(QStringLiteral("expected one JSON file; see --help"));
        return kUsage;
    }
    QString path;
    if (!requireOption(parser, QStringLiteral("project"), io, path))
        return kUsage;
    const QString& jsonPath = positional.at(0);
    OutputGuard guard;
    guard.addOutput(QStringLiteral("--project"), path);
    guard.addInput(QStringLiteral("the JSON to import"), jsonPath);
    addSettingsInput(guard);
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;
    QByteArray json;
    QString error;
    if (!readInputFile(jsonPath, kMaxJsonSize, QStringLiteral("a project's JSON"), json, &error,
                       true)) {
        io.error(error);
        return kFailure;
    }
    auto image = std::make_unique<ParameterImage>();
    if (!importProjectJson(json, *image, &error)) {
        io.error(QStringLiteral("%1: %2").arg(jsonPath == QLatin1String("-")
                                                  ? QStringLiteral("standard input")
                                                  : QDir::toNativeSeparators(jsonPath),
                                              error));
        return kFailure;
    }
    // Nor may the project replace one of the pictures it names.
    addProjectInputs(guard, *image, QFileInfo(path).absolutePath(), {});
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;
    // A window holding the project would overwrite the import at its next save. Standard
    // output, a FIFO or a device is no project a window can hold.
    std::optional<ProjectLock> lock;
    if (!isStreamOutput(path))
        lock.emplace(path);
    if (lock && lock->state() == ProjectLock::State::HeldElsewhere) {
        io.error(QStringLiteral("%1: the project is open in %2; close "
                                "it there first")
                     .arg(QDir::toNativeSeparators(path), lock->holder()));
        return kFailure;
    }
    // Nothing is written without the lock: a window starting now would read a file that is
    // about to change under it.
    if (lock && lock->state() == ProjectLock::State::Unavailable) {
        io.diagnostic(QStringLiteral("tessarom-cli import: %1: not written, the project cannot "
                                     "be locked: %2")
                          .arg(QDir::toNativeSeparators(path), lock->reason()));
        return kFailure;
    }
    if (lock) {
        if (const std::optional<int> status = keepNonProjectAside(path, io))
            return *status;
    }
    if (!writeParameterImage(path, *image, &error)) {
        io.error(error);
        return kFailure;
    }
    return kSuccess;
}

} // namespace tessarom::cli
