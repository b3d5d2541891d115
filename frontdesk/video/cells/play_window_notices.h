#pragma once
// The relay's play-window notifications: the player module's reports on a
// cell go to the window that owns the cell, and the main window's tool bar,
// the organisation cache and the tour store hear of the cells of the main
// window. GUI thread only (the relay's thread).
//
// What is posted carries window keys or values, or copies owned by the
// relay's delivery queue; never a record of the business layer, which lives
// only while it is being sent.
#include <vexor/win32/win_types.h>

// Which of the five device configuration tabs a rule recognises (bit i for
// tab i).
inline constexpr unsigned kAllConfigTabs = 0x1F;

// The window that owns play window `key`: the alarm page for an alarm cell,
// a recognised configuration tab itself, the detail and playback dialogs
// for their foreground windows, else the main window.
HWND PlayWindowOwner(HWND key, unsigned configTabs = kAllConfigTabs);

bool IsPlayWindowNotice(unsigned hubId);
// Handles one of them; false for any other id.
bool HandlePlayWindowNotice(unsigned hubId, WPARAM wParam, LPARAM lParam);
