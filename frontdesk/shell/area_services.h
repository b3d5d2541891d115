#pragma once
// Hands the operations of the higher areas down to the lower ones that use
// them (the base headers say which): the settings dialog, the device
// configuration dialog and the inspection dialogs (the online check dialog
// of the playback page among them). Start-up calls it before any window
// opens; the tests' fixture does too. GUI thread only.
void RegisterAreaServices();

struct NotifyBoxes;
// The notification boxes and the push-message tip behind base/
// notify_boxes.h (shell/notify_boxes.cpp).
NotifyBoxes NotifyBoxServices();
