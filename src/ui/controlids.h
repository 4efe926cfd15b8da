// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom {

// Dialog resources and the control ids inside them. Every widget's objectName is
// controlName(id), so tests and the editors find controls by their ids.
namespace ids {
constexpr int kDialogAbout = 100;
constexpr int kDialogMain = 102;
constexpr int kDialogLcd = 129;
constexpr int kDialogSettings = 134;
constexpr int kDialogRecordEditor = 136;

// Standard buttons of every dialog.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// System menu command of the About box (id & 0xFFF0).
constexpr int kAboutCommand = 0x0010;

// Dialog 102, the main window.
constexpr int kShowLcd = 1000;
constexpr int kListView = 1001;
constexpr int kGetBin = 1002;
constexpr int kRecordList = 1003;
constexpr int kScreenSet = 1005;
constexpr int kRootEdit = 1006;
constexpr int kRootLabel = 1007;
constexpr int kBrowseRoot = 1008;
constexpr int kLogPane = 1009;
constexpr int kNewRecord = 1010;
constexpr int kDeleteRecord = 1011;
constexpr int kMsgMode = 1016;
constexpr int kSync = 1017;

// Dialog 129, the virtual LCD.
constexpr int kLcdSurface = 1005;

// Dialog 134, "Settings".
constexpr int kResolutionCombo = 1012;

// Dialog 136, "Message List Edit".
constexpr int kNumberLabel = 1013;
constexpr int kDescriptionLabel = 1014;
constexpr int kNumberEdit = 1015;
constexpr int kDescriptionEdit = 1016;
} // namespace ids

// "id<number>", e.g. "id1003": the objectName of the control with that id.
inline QString controlName(int id)
{
    return QStringLiteral("id") + QString::number(id);
}

} // namespace tessarom
