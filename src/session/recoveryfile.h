// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace tessarom {

// The copy of a project's unsaved image that survives a crash: one file per project in the
// user's state folder ($XDG_STATE_HOME/tessarom/recovery, else ~/.local/state/...), named
// after the project's file and a hash of its absolute path. It is written atomically through
// a fresh temporary of mode 0600 and read only when it is a regular file of this user, of
// mode 0600 and of exactly the project's length, opened without following a symbolic link.
class RecoveryFile
{
public:
    // folder empty: defaultFolder().
    explicit RecoveryFile(const QString& projectPath, const QString& folder = {});

    static QString defaultFolder();

    const QString& projectPath() const { return m_projectPath; }
    const QString& folder() const { return m_folder; }
    // Where this session keeps its copy.
    const QString& path() const { return m_path; }

    // Writes image to path(), creating the folder (mode 0700) when missing.
    bool write(const ParameterImage& image, QString* error) const;
    // Removes path(); true when nothing is left there.
    bool remove() const;

    struct Pending
    {
        QString path;
        QDateTime time; // when it was written
    };
    // The copies of this project newer than the project file, newest first: path() and any
    // put off at an earlier start (see putOff). A file that fails the checks is skipped and
    // named in problems.
    std::vector<Pending> pending(QStringList* problems = nullptr) const;
    // "Later": moves the copy at path out of the way of this session's own, to be offered
    // again at the next start. Returns the new path, empty on failure.
    QString putOff(const QString& path, QString* error) const;

    // Reads a copy after the checks above; error says which failed.
    static bool Read(const QString& path, ParameterImage& image, QString* error);

private:
    QString m_projectPath;
    QString m_folder;
    QString m_stem; // "<name>-<hash>"
    QString m_path;
};

// Keeps the recovery copy of one open project in step with its unsaved changes: written
// kDelayMs after the last change while the image differs from its file, removed when it no
// longer does (a save, an undo back to the file) and at a clean close.
class RecoveryWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;

    explicit RecoveryWriter(QObject* parent = nullptr);

    // The project now open and the image whose copy is kept (it must outlive this).
    void open(const QString& projectPath, const ParameterImage* image);
    // The project is closed cleanly: the copy goes.
    void close();
    // A read-only window keeps no copy.
    void setEnabled(bool on) { m_enabled = on; }
    void setDelay(int ms);
    int delay() const { return m_timer.interval(); }

    // The image changed; modified: it differs from the file.
    void changed(bool modified);
    // Writes the copy at once (a request to end, the timer); true when written or not kept.
    bool writeNow(QString* error);
    // Removes the copy this session wrote.
    void discardOwn();

    const RecoveryFile* file() const { return m_file.get(); }
    bool pendingWrite() const { return m_timer.isActive(); }

signals:
    void written(const QString& path);
    void writeFailed(const QString& error);

private:
    std::unique_ptr<RecoveryFile> m_file;
    const ParameterImage* m_image = nullptr;
    QTimer m_timer;
    bool m_written = false;
    bool m_enabled = true;
};

} // namespace tessarom
