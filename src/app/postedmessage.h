// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QtGlobal>

namespace tessarom {

// Message numbers of the events posted to the main window (and between windows).
constexpr int kWmCellEdited = 0x670;
constexpr int kWmLcdClosing = 0x720;
constexpr int kWmLcdCursor = 0x721;
constexpr int kWmEditCell = 0x7EA;
constexpr int kWmPictureChosen = 0x7EB;
constexpr int kWmDeviceStatus = 0x7F3;
// The main window's own notice: a cell editor closed during a GET BIN pass (wParam: kept).
constexpr int kWmCellEditEnded = 0x7F4;

// A posted message: the event type is the message number, with its two parameters.
// Post it with QCoreApplication::postEvent (the queue takes ownership).
class PostedMessageEvent : public QEvent
{
public:
    PostedMessageEvent(int type, qintptr wParam, qintptr lParam)
        : QEvent(static_cast<QEvent::Type>(type)), m_wParam(wParam), m_lParam(lParam)
    {
    }

    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }

private:
    qintptr m_wParam;
    qintptr m_lParam;
};

} // namespace tessarom
