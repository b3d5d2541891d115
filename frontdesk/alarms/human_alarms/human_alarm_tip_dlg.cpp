/*
 * Shows pushed messages in a single topmost popup that slides up from below the primary screen to
 * its lower right corner. ShowMsg clears what the previous message left on the link and picture,
 * lets FillTexts choose the texts by the message's sub type, and starts the slide if the window is
 * hidden. The link label itself carries an id and a kind, which OnLink reads back to decide what
 * to open. Timers attached to the title label drive the movement, so their ticks arrive in
 * OnTimer. Closing only hides the window; GetInstance creates it when needed and DestroyInstance
 * removes it.
 */
#include "alarms/human_alarms/human_alarm_tip_dlg.h"

#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cwchar>
#include <vector>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "ui/html_escape.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kHumanTipStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
// WS_EX_TOOLWINDOW keeps the popup out of the taskbar and the Alt+Tab list.
constexpr DWORD kHumanTipExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
// Measured in UTF-8 bytes, while the comma limit below is an index into the converted wide text.
constexpr size_t kHumanTipLongInspection = 1005;
constexpr size_t kHumanTipCommaAfter = 100;
constexpr int kHumanTipEventRight = 30;
constexpr const wchar_t* kHumanTipLogo = L"file='MAIN_LOG_SMALL.png' dest='12,26,88,58'";

CHumanAlarmTipDlg* g_humanAlarmTip = nullptr;

std::wstring HumanTipField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

HWND HumanTipMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// SendMessageW returns only after the main window has handled the message; without a main window
// the request is dropped.
void HumanTipSendToMain(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (HWND main = HumanTipMainWindow()) ::SendMessageW(main, msg, wParam, lParam);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CHumanAlarmTipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"link", L"LbMsgContentEnd", OnLink)
UI_ON_NOTIFY(L"link", L"LbMsgContentEnd2", OnLink)
UI_ON_NOTIFY(L"timer", L"lbTitle", OnTimer)
UI_END_EVENT_TABLE()

CHumanAlarmTipDlg::CHumanAlarmTipDlg() : CAppWindow(kLayout, 255, false) {}

CHumanAlarmTipDlg::~CHumanAlarmTipDlg() {
  if (title_) pm_.KillTimer(title_);
}

// Returns null when the window can't be created. The global is set only after Create succeeds, so
// the next call tries again.
CHumanAlarmTipDlg* CHumanAlarmTipDlg::GetInstance() {
  // A window destroyed from outside takes the tip with it.
  if (g_humanAlarmTip && !::IsWindow(g_humanAlarmTip->GetHWND())) DestroyInstance();
  if (g_humanAlarmTip) return g_humanAlarmTip;
  auto* tip = new CHumanAlarmTipDlg();
  if (!tip->Create(nullptr, LangText("STRING_TIP").c_str(), kHumanTipStyle, kHumanTipExStyle)) {
    delete tip;
    return nullptr;
  }
  g_humanAlarmTip = tip;
  return tip;
}

void CHumanAlarmTipDlg::DestroyInstance() {
  CHumanAlarmTipDlg* tip = g_humanAlarmTip;
  // Cleared before the window is destroyed, so a nested call made while DestroyWindow dispatches
  // its messages finds nothing left to delete.
  g_humanAlarmTip = nullptr;
  if (!tip) return;
  if (tip->title_) tip->pm_.KillTimer(tip->title_);
  if (::IsWindow(tip->GetHWND())) ::DestroyWindow(tip->GetHWND());
  delete tip;
}

// Origin 2 with sub kind 21 gives true; origin 1 with 21 gives false. Each kind listed here has a
// case in FillTexts, and a kind added here needs one there too, or the tip appears without a text
// of its own.
bool CHumanAlarmTipDlg::ShowsPushed(int origin, int subKind) {
  if (origin != 2) return false;
  for (int kind : {0, 1, 8, 17, 20, 21, 22, 47, 50, 58}) {
    if (kind == subKind) return true;
  }
  return false;
}

DirectUICore::CControlUI* CHumanAlarmTipDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"KeepPic") == 0) return new CKeepPicUI();
  return nullptr;
}

// A control missing from the layout leaves its pointer null, which is why the other methods test
// each one before use. CreateControl must supply the KeepPic class for the cast to succeed.
void CHumanAlarmTipDlg::Init() {
  title_ = FindControl(L"lbTitle");
  line_ = FindControl(L"LbMsgContentPre");
  link_ = FindControl(L"LbMsgContentEnd");
  link2_ = FindControl(L"LbMsgContentEnd2");
  time_ = FindControl(L"lbHumanAlarmTime");
  picture_ = dynamic_cast<CKeepPicUI*>(FindControl(L"KeepPic"));
  if (line_) line_->SetToolTipWidth(512);
}

// Cuts at the last comma, not at a fixed length, so the result can still be long. A text of 1200
// bytes whose last comma is at index 380 becomes its first 380 characters plus "..."; with that
// comma at index 100 or lower, or with 1004 bytes or fewer, it is returned whole.
std::wstring CHumanAlarmTipDlg::ShortInspectionText(const std::string& utf8) {
  const std::wstring text = Utf8ToCString(utf8.c_str());
  if (utf8.size() < kHumanTipLongInspection) return text;
  const size_t comma = text.rfind(L',');
  if (comma == std::wstring::npos || comma <= kHumanTipCommaAfter) return text;
  return text.substr(0, comma) + L"...";
}

// Tag and kind live only on the link control; for a message that sets no link they read 0 and
// empty, as ShowMsg left them.
uint64_t CHumanAlarmTipDlg::LinkTag() const { return link_ ? link_->GetTag() : 0; }

std::wstring CHumanAlarmTipDlg::LinkKind() const { return link_ ? link_->GetUserData() : std::wstring(); }

void CHumanAlarmTipDlg::SetLine(const std::wstring& text) {
  if (!line_) return;
  line_->SetText(text);
  line_->SetToolTip(text);
}

// The link label draws markup: the key's text is the link itself.
void CHumanAlarmTipDlg::SetLink(const std::wstring& text, uint64_t tag, const wchar_t* kind) {
  if (!link_) return;
  // The text is escaped before it is wrapped, so a "<" or "&" in it can't break the link's markup.
  link_->SetText(L"<a x>" + EscapeHtmlText(text) + L"</a>");
  link_->SetTag(tag);
  link_->SetUserData(kind);
}

void CHumanAlarmTipDlg::FillTexts(const SdkMsgInfo& message) {
  const std::wstring when = HumanTipField(message.time, sizeof(message.time));
  const std::wstring content = HumanTipField(message.text, sizeof(message.text));
  const auto setTitle = [this](const char* key) {
    if (title_) title_->SetText(LangText(key));
  };
  const auto setTime = [this](const std::wstring& text) {
    if (time_) time_->SetText(text);
  };
  switch (message.sub_type) {
    case 20: case 22: case 43: {
      if (message.relation_id == 0) {
        setTitle("STRING_EXAM_MSG_MTG_EX");
        SetLine(ShortInspectionText(vexbase::FieldText(message.text, sizeof(message.text))));
        // Tag 0 is meaningful here: OnLink sends 13 to the main window for it and 12 for any other
        // id.
        SetLink(LangText("STRING_EXAM_OVERTIME"), 0, L"exammsg");
      } else {
        SdkStoreInfo store{};
        HubletMain* main = GetMainPtr();
        // The text needs the store's name, so a failed lookup ends here with the link still
        // cleared.
        if (!main || main->GetStoreInfo(message.store_id, &store) != 1) return;
        setTitle("STRING_EXAM_REPORT_MGP");
        SetLine(LangFormatText("STRING_EXAM1_ALARM_PRE_MGP", HumanTipField(store.achStoreName, sizeof(store.achStoreName))));
        SetLink(LangText("STRING_EXAM1_ALARM_END_MGP"), static_cast<uint64_t>(message.local_id), L"exammsg");
        setTime(when);
      }
      if (picture_) picture_->SetBkImage(kHumanTipLogo);
      return;
    }
    case 21:
      setTitle("STRING_MSG_HUMAN_ALARM_MRG");
      SetLine(HumanTipField(message.group_name, sizeof(message.group_name)) + L"-" +
              HumanTipField(message.alias, sizeof(message.alias)));
      // Takes relation_id, unlike the other kinds that use local_id, because OnLink passes this
      // tag to GetHumanAlarmInfo.
      SetLink(LangText("STRING_HUMAN_ALARM_MGPEX"), static_cast<uint64_t>(message.relation_id), L"humanmsg");
      setTime(when);
      if (picture_) picture_->SetBkImage(kHumanTipLogo);
      return;
    case 8: {
      setTitle("STRING_MSG_DETACHMENT_MRG");
      SetLine(content);
      SetLink(LangText("STRING_HUMAN_ALARM_MGP"), static_cast<uint64_t>(message.local_id), L"detachmsg");
      setTime(when);
      std::vector<SdkMsgImageInfo> images;
      HubletMain* main = GetMainPtr();
      HubletCfg* config = GetConfigPtr();
      // Only the first image is shown; a failed query or an empty list leaves the picture as
      // ShowMsg reset it.
      if (main && config && picture_ && main->GetMsgList2ByKey(message.category, message.local_id, &images) >= 0 &&
          !images.empty()) {
        const std::string id = vexbase::FieldText(message.message_id, sizeof(message.message_id));
        picture_->SetUrl(vexbase::FieldText(images.front().url, sizeof(images.front().url)));
        // The id names a file only when it is one plain name.
        if (!id.empty() && id.find_first_of("/\\") == std::string::npos && id.find("..") == std::string::npos)
          picture_->SetLocalFile(config->GetDetachmentPicPath() + id + ".jpg");
      }
      return;
    }
    case 0: case 47: case 1: case 17:
      setTitle("STRING_MSG_EVENT_MRG");
      if (message.sub_type == 1)
        SetLine(LangFormatText("STRING_EVENT_CHANGE", HumanTipField(message.group_name, sizeof(message.group_name))));
      else if (message.sub_type == 17) SetLine(LangText("STRING_EVENT_EXPIRED"));
      else SetLine(content);
      SetLink(LangText("STRING_CREATE_EVEVT_MGPEX"), static_cast<uint64_t>(message.local_id), L"eventmsg");
      // ShowMsg doesn't clear the time label, so an empty text is set to remove an earlier
      // message's time.
      setTime(std::wstring());
      return;
    case 50: case 58:
      setTitle(message.sub_type == 50 ? "STRING_SPOT_INSPECTION_MSG" : "STRING_MSG_EVENT_MRG");
      // Stays hidden until the next ShowMsg makes it visible again.
      if (line_) line_->SetVisible(false);
      // The content is the whole text; it links to nothing.
      if (link_) {
        // Escaped because this label draws markup, whereas the tooltip below gets the raw content.
        link_->SetText(EscapeHtmlText(content));
        link_->SetToolTip(content);
      }
      setTime(when);
      return;
    default: return;
  }
}

// The resets must come before FillTexts, since its branches set only the controls they need.
void CHumanAlarmTipDlg::ShowMsg(const SdkMsgInfo& message) {
  if (line_) line_->SetVisible(true);
  if (link2_) link2_->SetVisible(false);
  // A message that sets no link leaves none: the link never acts on the
  // message shown before.
  if (link_) {
    link_->SetToolTip(L"");
    link_->SetText(L"");
    link_->SetTag(0);
    link_->SetUserData(L"");
  }
  if (picture_) picture_->Reset();
  FillTexts(message);
  // A tip already on screen, even in mid-slide, just changes its texts; the running movement isn't
  // restarted.
  if (!::IsWindowVisible(GetHWND())) StartSlide();
}

// Uses the full primary screen, not the work area, and measures the window on each call. On a
// 1920x1080 screen a 400x200 window rests at x = 1520 - kMargin, y = 880 - kMargin.
POINT CHumanAlarmTipDlg::RestingPlace() const {
  RECT rc{};
  ::GetWindowRect(GetHWND(), &rc);
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  return POINT{::GetSystemMetrics(SM_CXSCREEN) - width - kMargin, ::GetSystemMetrics(SM_CYSCREEN) - height - kMargin};
}

void CHumanAlarmTipDlg::StartSlide() {
  if (!title_) return;
  const POINT rest = RestingPlace();
  // Starting at the screen height puts the window just below the visible edge. SWP_NOACTIVATE
  // leaves the keyboard focus where it is.
  top_ = ::GetSystemMetrics(SM_CYSCREEN);
  ::SetWindowPos(GetHWND(), HWND_TOPMOST, rest.x, top_, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  moving_ = true;
  held_ = 0;
  pm_.KillTimer(title_, kEndTimer);
  pm_.SetTimer(title_, kMoveTimer, kMoveMs);
}

void CHumanAlarmTipDlg::MoveStep() {
  const POINT rest = RestingPlace();
  // Clamped so the last step can't overshoot: with a rest of 870, a top of 872 and a step of 5, it
  // lands on 870 instead of 867.
  top_ = top_ - kMoveStep > rest.y ? top_ - kMoveStep : rest.y;
  ::SetWindowPos(GetHWND(), HWND_TOPMOST, rest.x, top_, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (top_ > rest.y) return;
  moving_ = false;
  pm_.KillTimer(title_, kMoveTimer);
  // The move timer gives way to a one-second timer, whose ticks OnTimer counts in held_.
  pm_.SetTimer(title_, kHoldTimer, 1000);
}

void CHumanAlarmTipDlg::StopSlide() {
  if (!title_) return;
  moving_ = false;
  pm_.KillTimer(title_, kMoveTimer);
  pm_.KillTimer(title_, kHoldTimer);
  pm_.SetTimer(title_, kEndTimer, 1000);
}

void CHumanAlarmTipDlg::OnTimer(DirectUICore::TNotifyUI& msg) {
  switch (msg.wParam) {
    case kMoveTimer: MoveStep(); return;
    case kHoldTimer:
      // Reaching kHoldTicks ends only the counting; the window stays visible until Hide runs.
      if (++held_ >= kHoldTicks) pm_.KillTimer(title_, kHoldTimer);
      return;
    case kEndTimer: pm_.KillTimer(title_, kEndTimer); return;
    default: return;
  }
}

// The window survives hidden, so GetInstance keeps returning it and the next ShowMsg slides it in
// again.
void CHumanAlarmTipDlg::Hide() {
  StopSlide();
  ShowWindow(false, false);
}

void CHumanAlarmTipDlg::OnCloseClick(DirectUICore::TNotifyUI&) { Hide(); }

LRESULT CHumanAlarmTipDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Marks WM_CLOSE as dealt with, as the default handling would destroy the window.
  handled = true;
  Hide();
  return 0;
}

void CHumanAlarmTipDlg::OnLink(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const uint64_t tag = msg.sender->GetTag();
  const std::wstring kind = msg.sender->GetUserData();
  // Tag and kind are copied first and the tip is hidden before acting, because the calls to the
  // main window block and the topmost tip would otherwise stay in front meanwhile.
  Hide();
  const int id = static_cast<int>(tag);
  if (kind == L"humanmsg") {
    if (HubletMain* main = GetMainPtr()) main->GetHumanAlarmInfo(id);
  } else if (kind == L"exammsg") {
    HumanTipSendToMain(WM_UI_OPEN_APP, id != 0 ? 12 : 13, 0);
  } else if (kind == L"blackmsg") {
    HumanTipSendToMain(WM_UI_FACE_OPEN, static_cast<WPARAM>(id), 0);
  } else if (kind == L"detachmsg") {
    HumanTipSendToMain(WM_UI_OPEN_HUMAN_ALARM, static_cast<WPARAM>(id), 0);
  } else if (kind == L"eventmsg") {
    HubletLogin* login = GetLoginPtr();
    // Without this right, or without a login object, the click does no more than hide the tip.
    if (login && login->HasRight(kHumanTipEventRight) != 0) HumanTipSendToMain(WM_UI_OPEN_APP, 1, 0);
  }
}
