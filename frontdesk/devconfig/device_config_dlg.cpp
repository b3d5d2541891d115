// The device configuration dialog's frame: one dialog for the whole
// client, the page buttons and pages, the channel it configures, what the
// channel's facts and the user's rights show, and the read that loads a page.
// The message map is in device_config_events.cpp, the device's answers in
// device_config_writes.cpp, each page's controls in a file of its own.
#include "devconfig/device_config_dlg.h"

#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string_view>

#include <vexor/base/text.h>
#include <vexor/directui/container.h>

#include "video/overlays/cash_info_cache.h"
#include "devconfig/device_config_controls.h"
#include "base/stores/keliu_logic.h"
#include "base/stores/device_item.h"
#include "devconfig/week_period_ui.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

namespace {

// Binds the dialog to one channel, switches its pages and asks for the settings the current page
// needs. SetDevice rebuilds request_ for the channel and selects a page, but sends no settings
// read itself. ShowLoading does that: it takes the ids from request_ and the setting kind from
// currentPage_ and subStream_, so both must be set first. A click on a page button runs through
// OnPageClick, which selects the page and then loads it. request_, values_, buttons_ and
// currentPage_ are shared by these steps, and closing empties request_ while the window object
// lives on.
struct DeviceConfigPage {
  const wchar_t* button;
  const wchar_t* page;
  // True when the page also needs VideoParamPage shown; SelectPage hides that control first and
  // shows it again for these pages.
  bool insideVideoParam;
};

// By page index; the left column orders the buttons differently.
constexpr DeviceConfigPage kDeviceConfigPages[CDeviceConfigDlg::kPages] = {
    {L"BtnStreamSet", L"StreamPage", true},          {L"BtnPicSet", L"PicPage", true},
    {L"BtnParamSet", L"ShowPage", false},            {L"BtnOSDSet", L"OSDPage", true},
    {L"BtnMoveSet", L"MovePage", true},              {L"BtnFlipImage", L"PageImageFlip", false},
    {L"BtnCaptureArea", L"CapAreaPage", true},       {L"BtnCaptureCar", L"CapCarPage", true},
    {L"BtnNameCarport", L"PageCarportName", false},  {L"BtnHumanDetect", L"HumanDetectPage", true},
    {L"BtnGB28181Set", L"PageGB28181", false},       {L"BtnSdCardSet", L"PageSDCard", true},
    {L"BtnAiParamSet", L"PageAIParam", true},        {L"BtnAcceptanceSet", L"PageAcceptance", false},
    {L"BtnKeliuSet", L"PageKeliu", false},
};

constexpr const wchar_t* kOverlayRows[] = {L"htStatisticSet", L"htPosSet", L"htScanCodeSet"};
// This index and the page indexes below must match the table's order: 2 is its third row,
// ShowPage, and 5 its sixth, PageImageFlip. Moving a row means changing them too.
constexpr int kOverlayPage = 2;
// The cells whose play the close stops; the capture areas keep theirs.
constexpr const wchar_t* kDeviceConfigStoppedCells[] = {L"VideoMove", L"VideoFace", L"VideoHuman", L"VideoAcceptance"};
// The overlay switches a right shows: customer flow (50) and receipts (70).
constexpr int kRightCustomerFlow = 50;
constexpr int kRightReceiptOverlay = 70;
constexpr int kFlipPage = 5;
constexpr int kGb28181Page = 10;
constexpr int kAiParamPage = 12;
constexpr int32_t kHumanSceneType = 1;

constexpr int kCapabilityAi = 9999;
constexpr int kCapabilityFace = 11;
constexpr int kCapabilityFaceRule = 20;
constexpr int kRightCustomerAnalysis = 50;
constexpr int kRightOverlay = 70;

// Whether the cash-info cache keeps receipt areas for the channel.
bool CashCacheKnowsChannel(const DeviceConfigChannel& channel) {
  // The cache is keyed by store, and inside a store the areas are searched one by one. Device and
  // channel must both match: an area of device 7, channel 2 says nothing about device 7, channel
  // 1.
  const auto& stores = CashInfoCache::GetInstance()->Channels();
  auto found = stores.find(static_cast<uint32_t>(channel.storeId));
  if (found == stores.end()) return false;
  for (const DeviceAreaInfo& area : found->second) {
    if (area.dwDeviceAutoId == static_cast<uint32_t>(channel.deviceId) &&
        area.dwChannelId == static_cast<uint32_t>(channel.channelId)) {
      return true;
    }
  }
  return false;
}

// Holds null until Show has succeeded. It is returned by reference so that Show can fill the same
// pointer that ReleaseInstance empties.
std::unique_ptr<CDeviceConfigDlg>& DeviceConfigInstance() {
  static std::unique_ptr<CDeviceConfigDlg> instance;
  return instance;
}

// Compares without regard to case. The first name must not be null, which CreateControl checks;
// equal lengths are established first so one index serves both strings.
bool SameClassName(LPCWSTR a, std::wstring_view b) {
  std::wstring_view given(a);
  if (given.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::towlower(given[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace


CDeviceConfigDlg::CDeviceConfigDlg() : CAppWindow(kDeviceConfigLayout, 255, false) {}

void CDeviceConfigDlg::Show(HWND parent) {
  std::unique_ptr<CDeviceConfigDlg>& instance = DeviceConfigInstance();
  // With an instance present the call does nothing, and the new parent is ignored.
  if (instance) return;
  std::unique_ptr<CDeviceConfigDlg> dialog(new CDeviceConfigDlg);
  // On failure the local pointer deletes the dialog and the instance stays null, so a later Show
  // tries again.
  if (!dialog->Create(parent, L"", WS_POPUP, 0)) return;
  dialog->CenterWindow();
  // Until this line Instance() returns null, so code that runs during Create cannot reach the
  // dialog through it.
  instance = std::move(dialog);
}

CDeviceConfigDlg* CDeviceConfigDlg::Instance() { return DeviceConfigInstance().get(); }

void CDeviceConfigDlg::ReleaseInstance() {
  std::unique_ptr<CDeviceConfigDlg>& instance = DeviceConfigInstance();
  if (!instance) return;
  // The window goes first, while the object still exists, because DestroyWindow sends WM_DESTROY
  // to it synchronously. The check covers a window that is already gone, for instance together
  // with its owner.
  if (IsWindow(instance->GetHWND())) DestroyWindow(instance->GetHWND());
  instance.reset();
}

DirectUICore::CControlUI* CDeviceConfigDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (SameClassName(className, L"DeviceWnd")) return new CDeviceWndUI;
  // The factory gets the literal rather than className, so it sees one spelling whatever case the
  // layout uses.
  if (SameClassName(className, L"WeekPeriod")) return CreateDeviceConfigControl(L"WeekPeriod");
  if (SameClassName(className, L"KeliuDrawArea")) return CreateDeviceConfigControl(L"KeliuDrawArea");
  return nullptr;
}

// Looks up the controls once and keeps the pointers. A control the layout lacks leaves a null
// slot, which is why the other methods test each pointer before using it.
void CDeviceConfigDlg::Init() {
  for (int i = 0; i < kPages; ++i) {
    pageButtons_[i] = FindControl(kDeviceConfigPages[i].button);
    pages_[i] = FindControl(kDeviceConfigPages[i].page);
  }
  videoParamPage_ = FindControl(L"VideoParamPage");
  curDevice_ = FindControl(L"VtCurDevice");
  // The cast gives null for a missing control as well as for one of another type; the week
  // handlers then do nothing.
  weekPeriod_ = dynamic_cast<CWeekPeriodUI*>(FindControl(L"WpSdcard"));
  if (weekPeriod_) {
    weekPeriod_->SetControls(FindControl(L"htSdcardShow"), FindControl(L"BtnSdTimeDel"),
                             FindControl(L"BtnSdTimeClear"));
    weekPeriod_->SetPlan(nullptr);
  }
  InitVideoCells();
  human_.Init();
  keliu_.Init();
  ShowOverlaySwitchesByRights();
  InitSettingLists();
  // Comes last because it works on the page, button and container pointers collected above.
  SelectPage(0);
}

void CDeviceConfigDlg::ShowOverlaySwitchesByRights() {
  const bool customerFlow = HasPermission(kRightCustomerFlow);
  const bool receipts = HasPermission(kRightReceiptOverlay);
  SetShown(L"LblStatisticSet", customerFlow);
  SetShown(L"BtnStatisticSet", customerFlow);
  SetShown(L"LblPosSet", receipts);
  SetShown(L"BtnCashInfoSet", receipts);
  // The POS machine rows start hidden whatever the rights are; SetDevice shows them once the cash
  // cache knows the channel.
  for (const wchar_t* name : {L"lblPosMachine", L"ContainerPosMachine", L"layoutPosMachine"}) SetShown(name, false);
}

int CDeviceConfigDlg::PageOfButton(const DirectUICore::CControlUI* control) const {
  for (int i = 0; i < kPages; ++i) {
    // The null test keeps a null sender from matching the empty slot of a missing button.
    if (control && pageButtons_[i] == control) return i;
  }
  return -1;
}

// Resets all pages and buttons before turning one on, so it works from any earlier state. An index
// outside 0 to kPages - 1 changes nothing.
void CDeviceConfigDlg::SelectPage(int index) {
  if (index < 0 || index >= kPages) return;
  for (int i = 0; i < kPages; ++i) {
    if (pageButtons_[i]) pageButtons_[i]->SetEnabled(true);
    if (pages_[i]) pages_[i]->SetVisible(false);
  }
  if (curDevice_) curDevice_->SetVisible(true);
  if (videoParamPage_) videoParamPage_->SetVisible(false);
  currentPage_ = index;
  if (pages_[index]) pages_[index]->SetVisible(true);
  // Index 0 shows StreamPage together with VideoParamPage, while index 5 shows PageImageFlip
  // alone.
  if (kDeviceConfigPages[index].insideVideoParam && videoParamPage_) videoParamPage_->SetVisible(true);
  for (const wchar_t* row : kOverlayRows) SetShown(row, index == kOverlayPage);
  if (curDevice_ && (index == kCarportNamePage || index == kAcceptancePage || index == kKeliuPage)) {
    curDevice_->SetVisible(false);
  }
  // The pages that draw on video start from an empty drawing.
  if (index == kMotionPage || index == kCaptureAreaPage || index == kCaptureCarPage || index == kHumanPage) {
    DrawArea::SetMode(kAreaModeClear, overlay_);
  }
  if (pageButtons_[index]) pageButtons_[index]->SetEnabled(false);
  // The human-detection page has its drawing cleared above but is not in this list, so the overlay
  // is requested hidden for it here.
  ShowOverlay(index == kMotionPage || index == kCaptureAreaPage || index == kCaptureCarPage);
}

// Receives clicks of controls that are not page buttons too, and the -1 from PageOfButton drops
// those.
void CDeviceConfigDlg::OnPageClick(DirectUICore::TNotifyUI& msg) {
  const int index = PageOfButton(msg.sender);
  if (index < 0) return;
  // Asked before SelectPage, while currentPage_ is still the page being left.
  PromptUnsavedSdCard();
  SelectPage(index);
  // The customer-flow page loads its own area group and skips ShowLoading.
  if (index == kKeliuPage) return keliu_.LoadKeliuGroup(CKeliuConfigPage::kKeliuAreaGroup);
  ShowLoading(false);
}

DeviceConfigChannel DeviceConfigChannelOf(const CDeviceItem& item) {
  DeviceConfigChannel channel;
  channel.name = item.name;
  channel.serial = vexbase::WideToUtf8(item.serial);
  channel.storeId = item.storeId;
  channel.deviceId = item.deviceId;
  channel.channelId = item.channelId;
  channel.deviceType = item.deviceType;
  return channel;
}

void CDeviceConfigDlg::SetDevice(const DeviceConfigChannel& channel) {
  channel_ = channel;
  // A fresh record also clears the setting kind and the kept section, so nothing of the previous
  // channel goes into the next read.
  request_ = DeviceSettingView{};
  values_.clear();
  keliu_.ForgetChannel();
  if (HubletLogin* login = GetLoginPtr(); login && login->GetUserInfo()) request_.dwBAutoId = login->GetUserInfo()->dwBAutoId;
  request_.dwStoreId = channel.storeId;
  request_.dwDeviceAutoId = channel.deviceId;
  request_.dwChannelId = channel.channelId;
  // Copies at most one byte less than the array, leaving the zero of the fresh record as
  // terminator; a longer serial is cut.
  std::strncpy(request_.achDeviceSn, channel.serial.c_str(), sizeof(request_.achDeviceSn) - 1);
  std::string shownSerial;
  if (channel.deviceType == kGb28181DeviceType) {
    SelectPage(kGb28181Page);
  } else {
    SelectPage(0);
    DeviceTokenInfo token{};
    HubletQzSdk* player = GetQzSdkPtr();
    // A nonzero result means the token was found. Its serial may fill the whole array without a
    // terminator, hence strnlen.
    if (player && player->GetDeviceTokenInfo(channel.deviceId, channel.channelId, &token) != 0) {
      shownSerial.assign(token.achSerial, strnlen(token.achSerial, sizeof(token.achSerial)));
    }
    SetSelected(L"BtnStatisticSet", CKeliuLogic::GetInstance()->HasAreas(channel.storeId, channel.deviceId,
                                                                          channel.channelId) != 0);
    // Switched off before the query, so the previous channel's state does not stay visible while
    // the answer is awaited.
    SetSelected(L"BtnScanInfoSet", false);
    if (HubletMain* main = GetMainPtr()) main->ScanCodeDeviceGet(channel.deviceId, channel.channelId);
  }
  const bool cashAreas = CashCacheKnowsChannel(channel);
  for (const wchar_t* name : {L"lblPosMachine", L"layoutPosMachine", L"ContainerPosMachine"}) SetShown(name, cashAreas);
  SetSelected(L"BtnCashInfoSet", cashAreas);
  if (DirectUICore::CControlUI* name = FindControl(L"LbDeviceName")) {
    name->SetText(channel.name);
    name->SetToolTip(channel.name);
  }
  SdkChannelInfo registered{};
  HubletDevice* device = GetDevicePtr();
  // Second source for the shown serial: used when the token gave none, and for GB28181 devices,
  // which skip the token lookup.
  if (shownSerial.empty() && device &&
      device->GetDeviceInfo(channel.storeId, channel.deviceId, channel.channelId, &registered) != 0) {
    shownSerial.assign(registered.achSerial, strnlen(registered.achSerial, sizeof(registered.achSerial)));
  }
  // With no serial from either source, device 42 is shown as the prefix text followed by 42. This
  // affects only the display; the request keeps the channel's own serial.
  SetText(L"EtDeviceSn", shownSerial.empty() ? LangText("STRING_DEVICE_ID_PREFIX") + std::to_wstring(channel.deviceId)
                                             : vexbase::Utf8ToWide(shownSerial));
}

// When the login or the player is unavailable, its facts keep their default values and the
// decision is made on those.
DeviceConfigFacts CDeviceConfigDlg::GatherFacts() const {
  DeviceConfigFacts facts;
  facts.deviceType = channel_.deviceType;
  if (HubletLogin* login = GetLoginPtr()) {
    facts.role101 = login->HasRole101();
    facts.overlayRight = login->HasRight(kRightCustomerAnalysis) || login->HasRight(kRightOverlay);
  }
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    facts.aiCapability = player->GetDeviceFunctionUser(kCapabilityAi, channel_.deviceId, channel_.channelId);
    facts.faceCapability = player->GetDeviceFunctionUser(kCapabilityFace, channel_.deviceId, channel_.channelId);
    facts.faceRuleCapability =
        player->GetDeviceFunctionUser(kCapabilityFaceRule, channel_.deviceId, channel_.channelId);
  }
  return facts;
}

void CDeviceConfigDlg::ApplyPageButtons(bool refreshButtons) {
  const DeviceConfigFacts facts = GatherFacts();
  aiCapability_ = facts.aiCapability;
  // The previous decision is passed in along with the refresh flag, so buttons that are not to be
  // refreshed can keep their state. ChooseStream reads the result and must run afterwards.
  buttons_ = DecidePageButtons(facts, refreshButtons, buttons_);
  for (int i = 0; i < kPages; ++i) {
    if (pageButtons_[i]) pageButtons_[i]->SetVisible(buttons_.visible[i]);
  }
  SetShown(L"VtPic_Face", buttons_.faceCapable);
}

void CDeviceConfigDlg::ChooseStream() {
  HubletDevice* device = GetDevicePtr();
  // 0 is the main stream and 1 the sub stream. Rate type 0 gives 1; another type, or no device
  // object, gives 0. A face-capable channel is then set to 1 regardless.
  subStream_ = device && device->GetDeviceRateType(request_.achDeviceSn) == 0 ? 1 : 0;
  if (buttons_.faceCapable) subStream_ = 1;
  SetShown(L"BtnMainStream", buttons_.mainStreamOffered);
  // The capture-area page needs face capability or an AI capability of 1. Otherwise page 0
  // replaces it here, before ShowLoading works out the setting kind from currentPage_.
  if (!buttons_.faceCapable && currentPage_ == kCaptureAreaPage && aiCapability_ != 1) SelectPage(0);
}

void CDeviceConfigDlg::ShowLoading(bool refreshButtons) {
  // No read without a store and a device; this also stops a call made after OnClose has emptied
  // the request.
  if (request_.dwStoreId == 0 || request_.dwDeviceAutoId == 0) return;
  if (DirectUICore::CControlUI* tip = FindControl(L"TipContent")) tip->SetText(LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  SetShown(L"TipPage", true);
  SetShown(L"SetPage", false);
  ApplyPageButtons(refreshButtons);
  if (channel_.deviceType == kGb28181DeviceType) {
    // Overrides the rows SelectPage showed: for these devices only the receipt row remains on the
    // overlay page.
    if (currentPage_ == kOverlayPage) {
      SetShown(L"htStatisticSet", false);
      SetShown(L"htScanCodeSet", false);
      SetShown(L"htPosSet", true);
    }
  } else {
    ChooseStream();
  }
  // Marks the selection as the dialog's own, for handlers that ask filling() before treating a
  // change as the user's.
  filling_ = true;
  SetSelected(subStream_ == 0 ? L"BtnMainStream" : L"BtnSubStream", true);
  filling_ = false;
  if (auto* posList = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ContainerPosMachine"))) posList->RemoveAll();
  // Kind 0 means the page has no setting kind, and the request is left as it was. The same kind
  // again keeps its section.
  if (const int32_t kind = PageSettingKind(currentPage_, subStream_); kind != 0 && kind != request_.nKind) {
    // The kept values belong to the kind shown before: a read sent with
    // them would tell the business layer the new kind is already known.
    request_.nKind = kind;
    std::memset(request_.abSection, 0, sizeof(request_.abSection));
  }
  if (currentPage_ == kAiParamPage) request_.wOption = static_cast<uint16_t>(aiCapability_);
  // This page, human detection and flip return early with their own loading; the general read at
  // the end serves the others.
  if (currentPage_ == kAcceptancePage) return StartAcceptancePage();
  // The human-detection page asks for its widget scenes instead.
  if (currentPage_ == kHumanPage) {
    const SdkWidgetSceneParam scenes{kHumanSceneType, request_.dwStoreId, request_.dwDeviceAutoId, request_.dwChannelId};
    if (HubletMain* main = GetMainPtr()) main->GetWidgetScene(&scenes);
    return;
  }
  // The flip switches load through their own page.
  if (currentPage_ == kFlipPage) return LoadFlipSwitches();
  if (HubletDevice* device = GetDevicePtr()) device->GetDeviceSetting(request_, refreshButtons);
}

void CDeviceConfigDlg::OnWeekDelete(DirectUICore::TNotifyUI&) {
  if (weekPeriod_) weekPeriod_->DeleteSelected();
}

void CDeviceConfigDlg::OnWeekClear(DirectUICore::TNotifyUI&) {
  if (weekPeriod_) weekPeriod_->ClearAll();
}

void CDeviceConfigDlg::CloseDialog() {
  // OnClose ignores its argument, so an empty notification is enough.
  DirectUICore::TNotifyUI none;
  OnClose(none);
}

// The dialog forgets its device; the motion, face, human and acceptance
// cells stop, the capture areas' cells are left as they are.
void CDeviceConfigDlg::OnClose(DirectUICore::TNotifyUI&) {
  // Must come before the reset below, which wipes the channel's ids and the loaded record.
  PromptUnsavedSdCard();
  request_ = DeviceSettingView{};
  ShowWindow(false);
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    for (const wchar_t* name : kDeviceConfigStoppedCells) {
      auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(name));
      // A control that is missing, of another type or without a window is skipped.
      if (cell && cell->GetHWND()) player->StopPlayerWindow(cell->GetHWND(), 0);
    }
  }
}
