/*
 * Routes a click on BtnClose to the handler that closes the dialog.
 */
#include "recognition/faces/black_tip_dlg.h"

UI_BEGIN_EVENT_TABLE(CBlackTipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_END_EVENT_TABLE()
