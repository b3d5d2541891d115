#pragma once
// The notification boxes most pages use, the push-message tip and the web
// page opener. GUI thread (the opener's body runs on a thread of its own).
// The boxes are the shell's: it hands them in at start-up (SetNotifyBoxes);
// until then a call shows nothing (the modal box answers 2, as when it
// could not be made). The opener is base's own.
#include <vexor/win32/win_types.h>

#include <functional>
#include <string>

#include "base/push_message_text.h"

// A modeless box over `parent` (0: the main window); one at a time: the last
// one is closed first. Seconds > 0 close it by itself: on its OK button for
// types other than 0 and 99, in its label for those.
void ShowNotifyMsg(const std::wstring& text, HWND parent = nullptr, int type = 0, int seconds = 0);
struct NotifyWithDetail {
  std::wstring text;
  std::wstring buttonText;
  HWND parent = nullptr;
};
void ShowNotifyMsgWithDetail(const NotifyWithDetail& box);
// As ShowNotifyMsg with type 0, with the box's "Content" row shown.
void ShowNotifyMsgEx(const std::wstring& text, HWND parent = nullptr);
// A modal box over `owner` (0: the main window); the button pressed.
int ShowModalNotifyMsg(HWND owner, const std::wstring& title, const std::wstring& text, int type);

// The video-idle box (CMSGBoxDlg) over `parent` (0: the main window); one
// at a time. A non-zero flag closes it by itself after 90 s.
void ShowMsgBox(const std::wstring& text, int type, HWND parent, int flag);
// The saved-file box after an export, snapshot or recording (kind 0); a
// recording whose file is missing gets the recording-failed notice instead.
void ShowRecordSusDlg(int kind, const std::wstring& path);

// A message pushed by the service, as the tip needs it.
struct PushTipMessage {
  int32_t state = 0;
  int32_t type = 0;
  PushMessageText text;
  // A face arrival's (type 18) store and face user (UTF-8).
  int32_t storeId = 0;
  std::string faceUserId;
};
void ShowPushMsgTip(const PushTipMessage& message);

// The calls above as the shell hands them in, in their order.
struct NotifyBoxes {
  std::function<void(const std::wstring& text, HWND parent, int type, int seconds)> notify;
  std::function<void(const NotifyWithDetail& box)> notifyWithDetail;
  std::function<void(const std::wstring& text, HWND parent)> notifyWithContent;
  std::function<int(HWND owner, const std::wstring& title, const std::wstring& text, int type)> modalNotify;
  std::function<void(const std::wstring& text, int type, HWND parent, int flag)> videoIdleBox;
  std::function<void(int kind, const std::wstring& path)> savedFile;
  std::function<void(const PushTipMessage& message)> pushTip;
};
void SetNotifyBoxes(NotifyBoxes boxes);

// The address part (host and path) that OpenWebPageThread opens; pages are
// opened as https through the desktop's opener.
void SetSharedWebAddress(const std::string& hostAndPath);
void OpenWebPageThread();
// Sets the address and starts the opener on a thread of its own.
void OpenWebPage(const std::string& hostAndPath);
