// SPDX-License-Identifier: MIT
// The main window's in-place editors, record editing commands and root folder choice.
#include "ui/ctessaromdlg.h"

namespace tessarom {

void CTESSAROMDlg::CreateCellEditors() {}
void CTESSAROMDlg::OnNewRecord() {}
void CTESSAROMDlg::AddIconRecord() {}
void CTESSAROMDlg::AddMessageRecord() {}
void CTESSAROMDlg::OnDeleteRecord() {}
int CTESSAROMDlg::OnCellEdited(qintptr, qintptr) { return 1; }
int CTESSAROMDlg::OnPictureChosen(qintptr, qintptr) { return 1; }
void CTESSAROMDlg::OnBrowseRootDir() {}

} // namespace tessarom
