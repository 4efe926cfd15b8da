// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tessarom {

// The log pane's text. It only grows; callers supply their own line breaks.
class LogModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Appends UTF-8 text exactly as given (no line break is added).
    void AppendLog(const QByteArray& utf8);
    void AppendLog(const char* utf8) { AppendLog(QByteArray(utf8)); }
    const QString& text() const { return m_logText; }

signals:
    void appended(const QString& piece);

private:
    QString m_logText;
};

} // namespace tessarom
