#pragma once
// Small steps every cash playback dialog takes with its cell and timeline:
// whether a play record is the cell's, the cell's play record, the
// timeline's time tip (made, shown at a notification, destroyed) and the
// timeline key of a device serial. GUI thread only.
#include <vexor/win32/win_types.h>

#include <string>

struct PlayWndInfo;
class CCashWndUI;
class CScaleTimeTipDlg;

namespace DirectUICore {
struct TNotifyUI;
}

inline constexpr size_t kCashTimelineKeyBytes = 127;

bool CashCellOwnsRecord(const CCashWndUI* cell, const PlayWndInfo& record);
// Zero when the player module has nothing for the cell.
PlayWndInfo CashCellRecord(const CCashWndUI* cell);
// The tip window owned by `owner`, or null when it could not be made.
CScaleTimeTipDlg* CreateCashTimeTip(HWND owner);
void DestroyCashTimeTip(CScaleTimeTipDlg*& tip);
// The serial as the timeline and the player module key the device.
std::string CashTimelineKey(const std::wstring& serial);
// The cell's player stopped and its cached trades dropped.
void StopCashCell(const CCashWndUI* cell);
// The application's record of the open cash playback dialog and its cell:
// taken by a dialog, given up only by the dialog that holds it.
void ClaimCashPlayContext(HWND dialog, HWND cell);
void ReleaseCashPlayContext(HWND dialog);
