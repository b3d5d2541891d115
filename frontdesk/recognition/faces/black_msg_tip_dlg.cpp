/*
 * Keeps one tip object in g_blackMsgTip and fills it anew for pushed arrivals. ShowBlackMsg copies
 * the message and writes its labels, and the picture switch then moves between the arrival picture
 * and the registered one. The registered picture is requested by OnPicSwitch and comes back later
 * as WM_UI_FACE_USER, which HandleMessage passes to OnSavedPicture. The switch itself holds the
 * state of that exchange: tag 0 or 1 for the picture wanted, and disabled while an answer is
 * awaited.
 */
#include "recognition/faces/black_msg_tip_dlg.h"

#include <apigate/face_list_api.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kBlackTipStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBlackTipExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
// The button shows what the next click brings: the half from x 24 to 48 while the arrival picture
// is up, the half from 0 to 24 once the registered one is.
constexpr const wchar_t* kBlackTipSavedImage = L"file='Facelist/Btn_BlackPic_Change.png' source='24,0,48,24'";
constexpr const wchar_t* kBlackTipArrivedImage = L"file='Facelist/Btn_BlackPic_Change.png' source='0,0,24,24'";

CBlackMsgTipDlg* g_blackMsgTip = nullptr;

std::wstring BlackTipField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CBlackMsgTipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnLookInfo", OnLookInfo)
UI_ON_NOTIFY(L"click", L"BtnBlackPic", OnPicSwitch)
UI_END_EVENT_TABLE()

CBlackMsgTipDlg::CBlackMsgTipDlg() : CAppWindow(kLayout, 255, false) {}

CBlackMsgTipDlg* CBlackMsgTipDlg::GetInstance(HWND owner) {
  // A window destroyed from outside takes the tip with it.
  if (g_blackMsgTip && !::IsWindow(g_blackMsgTip->GetHWND())) DestroyInstance();
  if (g_blackMsgTip) return g_blackMsgTip;
  auto* tip = new CBlackMsgTipDlg();
  // The global is set only after the window was made, so a failed creation leaves it null and the
  // next call tries again.
  if (!tip->Create(owner, LangText("STRING_TIP").c_str(), kBlackTipStyle, kBlackTipExStyle)) {
    delete tip;
    return nullptr;
  }
  g_blackMsgTip = tip;
  return tip;
}

HWND CBlackMsgTipDlg::Window() { return g_blackMsgTip ? g_blackMsgTip->GetHWND() : nullptr; }

void CBlackMsgTipDlg::DestroyInstance() {
  CBlackMsgTipDlg* tip = g_blackMsgTip;
  // Cleared before the window is destroyed, so Window() already answers null to code that runs
  // during the destruction. If the window is gone already, just the object is left to delete.
  g_blackMsgTip = nullptr;
  if (!tip) return;
  if (::IsWindow(tip->GetHWND())) ::DestroyWindow(tip->GetHWND());
  delete tip;
}

DirectUICore::CControlUI* CBlackMsgTipDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"BlackPic") == 0) return new CBlackPicUI();
  return nullptr;
}

void CBlackMsgTipDlg::Init() {
  picture_ = dynamic_cast<CBlackPicUI*>(FindControl(L"BlackMsgPic"));
  lookInfo_ = FindControl(L"BtnLookInfo");
  picSwitch_ = FindControl(L"BtnBlackPic");
}

int32_t CBlackMsgTipDlg::UserId() const {
  int32_t id = 0;
  // The id lies at a byte offset inside a raw area, so it is copied out instead of being read
  // through a cast pointer that might be misaligned.
  std::memcpy(&id, message_.category_area + kMsgAreaUserId, sizeof(id));
  return id;
}

// The message id names the picture file only as one plain name.
std::string CBlackMsgTipDlg::SafeMessageId() const {
  return vexbase::MakeSafeComponent(vexbase::FieldText(message_.message_id, sizeof(message_.message_id)));
}

void CBlackMsgTipDlg::ShowBlackMsg(const SdkMsgInfo& message) {
  // Hidden first, so the old content is not seen changing. A message of another origin or sub-kind
  // skips the block below and brings the tip back with the content it had.
  ShowWindow(false, false);
  if (message.push_kind == 2 && message.sub_type == 23) {
    message_ = message;
    const std::wstring store = BlackTipField(message_.group_name, sizeof(message_.group_name));
    const std::wstring device = BlackTipField(message_.alias, sizeof(message_.alias));
    if (DirectUICore::CControlUI* label = FindControl(L"LbMsgStoreInfo")) {
      label->SetText(store);
      label->SetToolTip(store);
    }
    if (DirectUICore::CControlUI* label = FindControl(L"LbMsgDeviceInfo")) {
      label->SetText(device);
      label->SetToolTip(device);
    }
    if (DirectUICore::CControlUI* label = FindControl(L"LbMsgTimeInfo"))
      label->SetText(BlackTipField(message_.time, sizeof(message_.time)));
    if (lookInfo_) {
      // Going through uint32_t keeps a negative id from being sign-extended: -1 becomes 0xFFFFFFFF
      // in the 64-bit tag, and a cast back to int gives -1 again.
      lookInfo_->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(message_.local_id)));
      lookInfo_->SetUserData(L"blackmsg");
    }
    ShowArrivalPicture();
  }
  CenterWindow();
  ShowWindow(true, false);
}

void CBlackMsgTipDlg::ShowArrivalPicture() {
  std::vector<SdkMsgImageInfo> images;
  HubletMain* main = GetMainPtr();
  HubletCfg* config = GetConfigPtr();
  if (main) main->GetMsgList2ByKey(message_.category, message_.local_id, &images);
  const std::string id = SafeMessageId();
  // The image list only tells whether the arrival has a picture; the file itself is found by the
  // message id.
  if (!images.empty() && picture_ && config && !id.empty()) picture_->SetLocalFile(config->GetBlackPicPath() + id + ".jpg");
  if (!picSwitch_) return;
  picSwitch_->SetToolTip(LangText("STRING_BLACK_SAVE_PIC_FL"));
  picSwitch_->SetBkImage(kBlackTipSavedImage);
  picSwitch_->SetTag(0);
  // Enabling the switch also drops an answer still on its way, because OnSavedPicture shows a
  // picture only while the switch is disabled.
  picSwitch_->SetEnabled(true);
}

void CBlackMsgTipDlg::OnLookInfo(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const uint64_t tag = msg.sender->GetTag();
  const std::wstring kind = msg.sender->GetUserData();
  ShowWindow(false, false);
  AppContext* context = GetAppContext();
  // ShowBlackMsg sets the "blackmsg" mark together with the tag, so a button that was never filled
  // opens nothing. SendMessageW returns after the main window has dealt with the request.
  if (kind == L"blackmsg" && context && context->hMainWnd)
    ::SendMessageW(context->hMainWnd, WM_UI_FACE_OPEN, static_cast<WPARAM>(tag), 0);
}

void CBlackMsgTipDlg::OnPicSwitch(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  if (msg.sender->GetTag() == 1) {
    ShowArrivalPicture();
    return;
  }
  SdkFaceUserParam request{};
  vexbase::CopyToField(std::to_string(UserId()), request.user_id, sizeof(request.user_id));
  request.mode = 1;
  if (HubletMain* main = GetMainPtr()) main->HaveFaceUser(&request);
  // Tag 1 makes the next click go back to the arrival picture, and the disabled state marks the
  // request as waiting.
  msg.sender->SetTag(1);
  msg.sender->SetEnabled(false);
}

void CBlackMsgTipDlg::OnSavedPicture(int code, const SdkFaceUserInfo* info) {
  // WM_UI_FACE_USER may carry an answer about somebody else, so the picture is taken only while
  // the switch waits and when the user id is that of the message shown.
  if (code == 0 && info && picSwitch_ && !picSwitch_->IsEnabled() &&
      std::atoi(vexbase::FieldText(info->user_id, sizeof(info->user_id)).c_str()) == UserId()) {
    HubletCfg* config = GetConfigPtr();
    const std::string id = SafeMessageId();
    if (picture_ && config && !id.empty()) {
      picture_->SetUrl(vexbase::FieldText(info->imgurl, sizeof(info->imgurl)));
      // The prefix keeps the registered picture apart from the arrival picture in the same folder:
      // id 77 gives blacktip_77.jpg beside 77.jpg.
      picture_->SetLocalFile(config->GetBlackPicPath() + vexbase::MakeSafeComponent("blacktip_" + id + ".jpg"));
    }
    picSwitch_->SetToolTip(LangText("STRING_BLACK_ARRIVE_PIC_FL"));
    picSwitch_->SetBkImage(kBlackTipArrivedImage);
  }
  if (picSwitch_) picSwitch_->SetEnabled(true);
}

LRESULT CBlackMsgTipDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_UI_FACE_USER) {
    OnSavedPicture(static_cast<int>(wParam), reinterpret_cast<const SdkFaceUserInfo*>(lParam));
    return 0;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT CBlackMsgTipDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Marking the close as handled keeps the window alive, so the next arrival can reuse it.
  handled = true;
  ShowWindow(false, false);
  return 0;
}
