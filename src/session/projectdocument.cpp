// SPDX-License-Identifier: MIT
#include "session/projectdocument.h"

#include "app/logmodel.h"
#include "project/iconreferences.h"
#include "project/imagediff.h"
#include "project/parameterfile.h"
#include "project/projectlock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tessarom {

// Keeps the project's image in memory and ties it to its file, lock, undo history and recovery
// copy. A command runs through edit(), which snapshots the bytes in beginStep, changes the image
// and lets endStep turn the difference into one history entry. The modified state is not a flag
// set by commands: the image is compared with m_fileContent, which is renewed after a load or a
// successful save. Signals from the history, the guard and the recovery writer arrive here, so
// undo, outside changes and a freed lock update the same state.
ProjectDocument::ProjectDocument(QObject* parent) : QObject(parent)
{
    connect(&m_history, &EditStack::indexChanged, this, &ProjectDocument::updateModified);
    connect(&m_guard, &ProjectFileGuard::fileChangedElsewhere, this,
            &ProjectDocument::onFileChangedElsewhere);
    connect(&m_recovery, &RecoveryWriter::writeFailed, this, [this](const QString& error) {
        note(QStringLiteral("cannot keep a recovery copy: %1\r\n").arg(error));
    });
    connect(&m_guard, &ProjectFileGuard::lockTaken, this, &ProjectDocument::onLockTaken);
}

ProjectDocument::~ProjectDocument() = default;

void ProjectDocument::note(const QString& line) const
{
    if (m_log)
        m_log->AppendLog(line.toUtf8());
}

bool ProjectDocument::open(const QString& path, bool namedByUser)
{
    m_path = path;
    m_readOnlyOpen = false;
    m_guard.close(); // it follows the lock of the file object replaced here
    m_file = std::make_unique<ParameterFile>(prompts(), m_log);
    ParameterFile::LoadOptions options;
    options.namedByUser = namedByUser;
    m_file->setLoadOptions(options);
    const bool loaded = m_file->LoadParameterFile(path, *m_image);
    m_guard.open(path, m_file->lock());
    m_recovery.open(path, m_image.get());
    m_recovery.setEnabled(!m_guard.readOnly());
    m_history.clear();
    // Runs even when loading failed: whatever the image holds now becomes the base for comparison,
    // so the document starts unmodified.
    rememberFileContent();
    if (m_guard.readOnly())
        note(QStringLiteral("%1 is open in %2: opened read-only\r\n").arg(path, m_guard.holder()));
    else if (!m_guard.lockProblem().isEmpty())
        note(QStringLiteral("no lock for the project: %1\r\n").arg(m_guard.lockProblem()));
    return loaded;
}

bool ProjectDocument::openRefused() const
{
    // After openReadOnly there is no file object, and the answer is false.
    return m_file && m_file->replaceRefused();
}

bool ProjectDocument::openReadOnly(const QString& path, QString* error)
{
    m_path = path;
    m_readOnlyOpen = true;
    m_recovery.close();
    m_file.reset();
    m_history.clear();
    if (!readParameterImage(path, *m_image, error))
        return false;
    // Set directly, because rememberFileContent would also pass the bytes to the guard, which this
    // way of opening does not use.
    m_fileContent = std::make_unique<ParameterImage::Bytes>(m_image->bytes());
    updateModified();
    return true;
}

void ProjectDocument::setInitialRootDir(const QString& dir)
{
    m_rootDir = dir;
    emit rootDirChanged(dir);
}

bool ProjectDocument::modified() const
{
    // Comparing content means that undoing, or typing the old values again, makes the document
    // unmodified. Before the first load there is nothing to compare with, which counts as
    // unmodified.
    return m_fileContent && m_image->bytes() != *m_fileContent;
}

void ProjectDocument::updateModified()
{
    const bool now = modified();
    // The recovery writer is told on each call, before the early return below: a second edit
    // leaves the modified state at true but still changes what the copy has to hold.
    if (!m_readOnlyOpen)
        m_recovery.changed(now);
    if (now == m_modified)
        return;
    m_modified = now;
    emit modifiedChanged(now);
}

void ProjectDocument::rememberFileContent()
{
    m_fileContent = std::make_unique<ParameterImage::Bytes>(m_image->bytes());
    // fromRawData wraps the bytes without copying them, so m_fileContent must be renewed first and
    // the wrapped array is valid only until it is replaced again.
    m_guard.remember(QByteArray::fromRawData(reinterpret_cast<const char*>(m_fileContent->data()),
                                             static_cast<qsizetype>(m_fileContent->size())));
    // The base for comparison is new, so the next outside change is reported again.
    m_changeReported = false;
    updateModified();
}

void ProjectDocument::onFileChangedElsewhere()
{
    // A reload during an open step would replace the image that the step's snapshot is compared
    // with at its end.
    if (m_readOnlyOpen || m_reloadHeld || m_step)
        return; // asked about at the next save
    if (modified()) {
        // Told once per change, when it happens; the edits stay until the user decides.
        if (m_changeReported)
            return;
        m_changeReported = true;
        note(QStringLiteral("The project file was changed by another program.\r\n"));
        emit changedElsewhereWhileModified();
        return;
    }
    QString error;
    if (!reloadFromFile(&error)) {
        note(QStringLiteral("project file changed on disk but cannot be read: %1\r\n").arg(error));
        return;
    }
    note(QStringLiteral("%1 was changed by another program: reloaded\r\n").arg(m_path));
}

bool ProjectDocument::reloadFromFile(QString* error)
{
    // Read into a separate image first, so a failed read leaves the current one untouched.
    ParameterImage fresh;
    if (!readParameterImage(m_path, fresh, error))
        return false;
    // The bytes are copied in and the image object stays, because the recovery writer was given a
    // pointer to it.
    m_image->bytes() = fresh.bytes();
    // The history was about the content that is gone.
    m_history.clear();
    rememberFileContent();
    // The place is the current one, so the root directory signals stay quiet and only
    // placeRestored goes out, which makes the views read the new content.
    restore(place());
    return true;
}

void ProjectDocument::onLockTaken()
{
    note(QStringLiteral("%1 is no longer open elsewhere: this window can save it now\r\n")
             .arg(m_path));
    // Copies were switched off while the window was read-only; from here on edits can be saved, so
    // they are worth keeping.
    m_recovery.setEnabled(true);
    emit readOnlyChanged(false);
    // What the other program saved before it let go.
    if (m_guard.changedElsewhere())
        onFileChangedElsewhere();
}

ProjectDocument::SaveOutcome ProjectDocument::save()
{
    // A read-only window whose holder has gone takes the lock before it compares.
    if (!m_readOnlyOpen && m_guard.readOnly())
        m_guard.takeLock();
    // A file that is gone is not overwritten either: the save says it cannot find it.
    if (!m_readOnlyOpen && !m_guard.readOnly() && m_guard.changedElsewhere() &&
        QFileInfo::exists(m_path) &&
        !prompts().question(QStringLiteral("The project file has been changed by another "
                                           "program. Overwrite it with the project in this "
                                           "window?"),
                            QStringLiteral("TESSAROM")))
        return SaveOutcome::Declined;
    // There is no file object after openReadOnly, so such a document cannot be saved under its own
    // name.
    if (!m_file)
        return SaveOutcome::Failed;
    if (!m_file->SaveParameterFile(*m_image))
        return m_file->lastSaveDeclined() ? SaveOutcome::Declined : SaveOutcome::Failed;
    rememberFileContent();
    return SaveOutcome::Saved;
}

ProjectDocument::SaveOutcome ProjectDocument::saveWithoutAsking()
{
    // Nothing that would need a question: another program's save is not overwritten, a
    // read-only window writes nothing, a link put in the file's place is not followed.
    // What cannot be saved goes to the recovery copy.
    if (!modified())
        return SaveOutcome::Unchanged;
    // The conditions are tested from left to right with the write last, so the file is touched
    // only when none of the others holds. A failed write takes the same way to the recovery copy.
    if (!m_file || m_readOnlyOpen || m_guard.readOnly() || m_guard.changedElsewhere() ||
        !m_file->saveBlockedReason().isEmpty() || QFileInfo(m_path).isSymLink() ||
        !m_file->SaveParameterFile(*m_image)) {
        keepUnsavedForRecovery();
        return SaveOutcome::Failed;
    }
    rememberFileContent();
    // The file now holds the same content, so this session's copy has nothing left to recover.
    m_recovery.discardOwn();
    return SaveOutcome::Saved;
}

ProjectDocument::SaveOutcome ProjectDocument::saveBeforeClose()
{
    // Writing an unchanged image could only undo what another program saved meanwhile.
    if (!modified())
        return SaveOutcome::Unchanged;
    return save();
}

EditPlace ProjectDocument::place() const
{
    const std::pair<int, int> at = m_placeSource ? m_placeSource() : std::pair<int, int>{};
    return {at.first, at.second, m_rootDir};
}

void ProjectDocument::restore(const EditPlace& place)
{
    // The root directory signals go out only on a real change, but placeRestored always does: an
    // undo at the same record still has to refresh the views.
    if (place.rootDir != m_rootDir) {
        m_rootDir = place.rootDir;
        emit rootDirChanged(m_rootDir);
        emit rootDirEdited(m_rootDir);
    }
    emit placeRestored(place.mode, place.number);
}

void ProjectDocument::beginStep(const QString& name)
{
    // Steps do not nest: a second call keeps the first name and snapshot, and the first endStep
    // closes the step for all. edit() therefore ends only a step it began itself.
    if (m_step)
        return;
    m_step = std::make_unique<Step>(
        Step{name, std::make_unique<ParameterImage::Bytes>(m_image->bytes()), place()});
}

void ProjectDocument::endStep(bool keep)
{
    if (!m_step)
        return;
    // Taken out of m_step before anything is emitted, so stepOpen() is already false for slots
    // that run during restore, and a command they issue gets a step of its own.
    const std::unique_ptr<Step> step = std::move(m_step);
    ImageDiff diff = ImageDiff::between(*step->before, m_image->bytes());
    const EditPlace after = place();
    if (!keep) {
        // An editor left with Escape changed nothing: the record stays as shown, and the
        // keyboard goes on from the cell it was in.
        const bool moved = after.mode != step->place.mode || after.number != step->place.number ||
                           after.rootDir != step->place.rootDir;
        if (diff.empty() && !moved) {
            updateModified();
            return;
        }
        // The bytes go back before restore emits placeRestored, so the views read the reverted
        // image.
        if (!diff.empty())
            diff.applyBefore(*m_image);
        restore(step->place);
        updateModified();
        return;
    }
    // A changed root directory makes a step even when the image is the same; a moved selection
    // alone does not. A command that writes the values already there leaves no entry.
    if (!diff.empty() || step->place.rootDir != after.rootDir) {
        // The change is already in the image when the entry is pushed. The entry carries both
        // places and calls restore with the one it returns to.
        m_history.pushDone(
            std::make_unique<ProjectEdit>(step->name, *m_image, std::move(diff), step->place, after,
                                          [this](const EditPlace& at) { restore(at); }));
    }
    updateModified();
}

// Runs change on the image as a step of its own, or as part of the open step, whose name then
// covers it. The step is kept whatever change returns: a refused command that altered nothing
// gives an empty difference and no entry. The return type is deduced from the body, so this
// definition has to stand above its callers.
template <typename Change> auto ProjectDocument::edit(const QString& name, Change&& change)
{
    const bool own = !m_step;
    if (own)
        beginStep(name);
    const auto result = change(*m_image);
    if (own)
        endStep(true);
    return result;
}

PositionEdit ProjectDocument::setIconPosition(int icon, int x, int y, std::uint32_t width,
                                              std::uint32_t height)
{
    return edit(QStringLiteral("Edit icon %1").arg(icon), [&](ParameterImage& image) {
        return writeIconPosition(image, icon, x, y, width, height);
    });
}

bool ProjectDocument::setIconPicturePath(int icon, const QString& rel)
{
    return edit(QStringLiteral("Choose picture of icon %1").arg(icon),
                [&](ParameterImage& image) { return writeIconPicturePath(image, icon, rel); });
}

bool ProjectDocument::setIconPlacement(int icon, std::uint32_t x, std::uint32_t y,
                                       std::uint32_t width, std::uint32_t height)
{
    return edit(QStringLiteral("Edit icon %1").arg(icon), [&](ParameterImage& image) {
        return writeIconPlacement(image, icon, x, y, width, height);
    });
}

bool ProjectDocument::setMessageCells(int message, const QStringList& valueCells)
{
    return edit(QStringLiteral("Edit message %1").arg(message), [&](ParameterImage& image) {
        return writeMessageCells(image, message, valueCells);
    });
}

bool ProjectDocument::addIcon(int number, const QString& description, int entries)
{
    return edit(QStringLiteral("New icon %1").arg(number), [&](ParameterImage& image) {
        // The number is narrowed to 16 bits, so callers must keep it within 0 to 65535; 65537
        // would be stored as 1.
        const auto n = static_cast<std::uint16_t>(number);
        // Set inside the same step as the record, so one undo takes back both.
        image.setIconNumber(n, n);
        return AddIconRecord(image, number, description, entries);
    });
}

bool ProjectDocument::addMessage(int number, const QString& description, int entries)
{
    return edit(QStringLiteral("New message %1").arg(number), [&](ParameterImage& image) {
        const auto n = static_cast<std::uint16_t>(number);
        image.setMessageNumber(n, n);
        return AddMessageRecord(image, number, description, entries);
    });
}

bool ProjectDocument::deleteRecord(int mode, int k)
{
    const bool icons = mode == kIconMode;
    // Looked up before the removal, while the image still has the record; the icon deleted need
    // not have the number k.
    const int deleted = icons ? iconRecordDeletedBy(*m_image, k) : k;
    return edit(icons ? QStringLiteral("Delete icon %1").arg(deleted)
                      : QStringLiteral("Delete message %1").arg(deleted),
                [&](ParameterImage& image) {
                    // Read before removeRecord changes the image, because the renumbering needs
                    // the range of icons as it was. With 5 icons and icon 3 deleted, it is given 3
                    // and 5, provided kMaxIcon is at least 5.
                    const int lastMoved = std::min(int{image.IconCount()}, int{layout::kMaxIcon});
                    if (!removeRecord(image, mode, k))
                        return false;
                    // Messages refer to icons by number, so only an icon's deletion calls for
                    // this. It shares the step with the removal, and an undo restores both
                    // together.
                    if (icons)
                        renumberIconReferences(image, deleted, lastMoved);
                    return true;
                });
}

bool ProjectDocument::setDescription(int mode, int k, const QString& description)
{
    // Checked before edit(), so a refused name opens no step.
    if (!descriptionAccepted(description) || !editableRecord(mode, k))
        return false;
    const bool icons = mode == kIconMode;
    return edit(icons ? QStringLiteral("Rename icon %1").arg(k)
                      : QStringLiteral("Rename message %1").arg(k),
                [&](ParameterImage& image) {
                    if (icons)
                        image.setIconDescription(k, description);
                    else
                        image.setMessageDescription(k, description);
                    return true;
                });
}

void ProjectDocument::setRootDir(const QString& dir)
{
    // The image is not touched. The directory is assigned inside the step so that endStep finds a
    // different rootDir in place() than at the start, for example "b" after "a", and records an
    // entry for it.
    edit(QStringLiteral("Root directory"), [&](ParameterImage&) {
        m_rootDir = dir;
        return true;
    });
    emit rootDirChanged(dir);
    emit rootDirEdited(dir);
}

ProjectDocument::SaveOutcome ProjectDocument::saveAs(const QString& path)
{
    // Absolute paths are compared, so a relative spelling of the open project's name also ends in
    // a plain save, with its question about outside changes.
    const QString target = QFileInfo(path).absoluteFilePath();
    if (target == QFileInfo(m_path).absoluteFilePath())
        return save();
    if (const QFileInfo info(target); info.exists() && !info.isFile()) {
        prompts().message(
            QStringLiteral("%1: is not a file; the project is not saved there").arg(target));
        return SaveOutcome::Failed;
    }
    // The lock of the new name comes first: a project another window edits is not written
    // over from here, and nobody reads the new file before it is whole.
    if (!m_file)
        m_file = std::make_unique<ParameterFile>(prompts(), m_log);
    // On failure nothing below has run: path, guard and recovery copy still belong to the old
    // project.
    if (!m_file->saveParameterFileAs(target, *m_image))
        return SaveOutcome::Failed;
    m_guard.close(); // it followed the lock the file object has let go
    m_recovery.close();
    m_path = target;
    m_readOnlyOpen = false;
    m_guard.open(target, m_file->lock());
    m_recovery.open(target, m_image.get());
    // The same order as in open(): the guard has to know the lock before readOnly() can decide
    // whether copies are kept.
    m_recovery.setEnabled(!m_guard.readOnly());
    rememberFileContent();
    note(QStringLiteral("saved as %1\r\n").arg(target));
    return SaveOutcome::Saved;
}

bool ProjectDocument::switchTo(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        prompts().message(QStringLiteral("%1: is not a project file").arg(path));
        return false;
    }
    // A file the user chose that is no project is replaced only when the user agrees, and
    // asked before this project is let go, so that Cancel leaves the window as it was.
    const qint64 size = info.size();
    // A missing or empty file passes without a question; only one with content of another length
    // than a project's needs the user's consent.
    if (info.isFile() && size > 0 && size != static_cast<qint64>(layout::kFileSize) &&
        !agreeToReplaceNonProject(prompts(), info.absoluteFilePath(), size))
        return false;
    // An open step is dropped, not ended: its snapshot belongs to the project being left, so it
    // must not become a history entry.
    m_step.reset();
    m_recovery.close();
    m_guard.close();
    // namedByUser stays false, since the question it would lead to has been asked above.
    const bool loaded = open(info.absoluteFilePath());
    note(QStringLiteral("opened %1\r\n").arg(m_path));
    return loaded;
}

bool ProjectDocument::reload()
{
    if (modified() &&
        !prompts().question(
            QStringLiteral("Discard the unsaved changes and load %1 again?").arg(m_path),
            QStringLiteral("TESSAROM")))
        return false;
    // As in reloadFromFile, a separate image takes the read, so the unsaved edits survive a file
    // that cannot be read.
    const auto fresh = std::make_unique<ParameterImage>();
    QString error;
    if (!readParameterImage(m_path, *fresh, &error)) {
        prompts().message(error);
        return false;
    }
    m_image->bytes() = fresh->bytes();
    m_history.clear();
    rememberFileContent();
    // The user has given up the unsaved changes, or there were none, so the copy must not be
    // offered at the next start.
    m_recovery.discardOwn();
    note(QStringLiteral("reloaded %1\r\n").arg(m_path));
    restore(place());
    return true;
}

bool ProjectDocument::keepUnsavedForRecovery()
{
    // Nothing unsaved counts as success: true means nothing is lost, not that a copy was written.
    if (!modified())
        return true;
    QString error;
    if (m_recovery.writeNow(&error))
        return true;
    note(QStringLiteral("cannot keep a recovery copy: %1\r\n").arg(error));
    return false;
}

std::vector<RecoveryFile::Pending> ProjectDocument::pendingRecoveries()
{
    if (!m_recovery.file() || readOnly())
        return {};
    QStringList problems;
    std::vector<RecoveryFile::Pending> found = m_recovery.file()->pending(&problems);
    for (const QString& problem : problems)
        note(QStringLiteral("recovery copy not offered: %1\r\n").arg(problem));
    return found;
}

bool ProjectDocument::restoreRecovery(const QString& path)
{
    const auto recovered = std::make_unique<ParameterImage>();
    QString error;
    if (!RecoveryFile::Read(path, *recovered, &error)) {
        prompts().message(error);
        return false;
    }
    // Going through edit() makes the restore one undoable step. m_fileContent stays as it is, so
    // the document counts as modified when the copy differs from the file.
    edit(QStringLiteral("Restore unsaved changes"), [&](ParameterImage& image) {
        image.bytes() = recovered->bytes();
        return true;
    });
    // The restored image is this session's copy now; one put off earlier has served.
    keepUnsavedForRecovery();
    // This session's own path is left out, because the call above may just have written the
    // restored image there.
    if (m_recovery.file() && path != m_recovery.file()->path())
        discardRecovery(path);
    note(QStringLiteral("unsaved changes restored from %1\r\n").arg(path));
    restore(place());
    return true;
}

void ProjectDocument::discardRecovery(const QString& path)
{
    QFile::remove(path);
}

void ProjectDocument::putOffRecovery(const QString& path)
{
    if (!m_recovery.file())
        return;
    QString error;
    // An empty result is the sign of failure; error then holds the reason for the note.
    if (m_recovery.file()->putOff(path, &error).isEmpty()) {
        // This session's copy would go over it: better none than that.
        m_recovery.setEnabled(false);
        note(QStringLiteral("cannot keep the recovery copy aside, so no copy of this "
                            "session's changes is kept: %1\r\n")
                 .arg(error));
    }
}

} // namespace tessarom
