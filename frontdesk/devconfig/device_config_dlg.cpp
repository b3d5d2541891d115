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
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/week_period_ui.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "video/cells/area_draw_state.h"
#include "video/cells/cell_wnd.h"
#include "video/cells/device_wnd_ui.h"

namespace {

struct DeviceConfigPage {
  const wchar_t* button;
  const wchar_t* page;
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
constexpr int kOverlayPage = 2;
// The cells whose play the close stops; the capture areas keep theirs.
constexpr const wchar_t* kDeviceConfigStoppedCells[] = {L"VideoMove", L"VideoFace", L"VideoHuman", L"VideoAcceptance"};
// The overlay switches a right shows: customer flow (50) and receipts (70).
constexpr int kRightCustomerFlow = 50;
constexpr int kRightReceiptOverlay = 70;
constexpr int kFlipPage = 5;
constexpr int kGb28181Page = 10;
constexpr int kAiParamPage = 12;
constexpr int32_t kSdCardKind = 12;
constexpr int32_t kAiKind = 13;
constexpr int32_t kHumanSceneType = 1;

// The result label of each page kind that shows write results.
struct WriteResultLabel {
  int32_t kind;
  const wchar_t* label;
};
constexpr WriteResultLabel kWriteResultLabels[] = {
    {6, L"LbMove"}, {8, L"LbCapArea"}, {9, L"LbCar"}, {10, L"LbHumanTip"}};
constexpr int32_t kFirstKeliuKind = 14;
constexpr int32_t kLastKeliuKind = 16;
constexpr int kCapabilityAi = 9999;
constexpr int kCapabilityFace = 11;
constexpr int kCapabilityFaceRule = 20;
constexpr int kRightCustomerAnalysis = 50;
constexpr int kRightOverlay = 70;

// The setting types whose write answers a page kind takes; kinds 12-16
// take every type.
bool KindTakesWrittenType(int32_t kind, int type) {
  auto among = [type](std::initializer_list<int> types) {
    for (int t : types) {
      if (t == type) return true;
    }
    return false;
  };
  switch (kind) {
    case 1: case 3: return among({0, 10, 1, 11, 2, 12, 7, 17, 9, 19});
    case 2: case 4: return among({3, 4, 5, 6, 13, 14, 15, 16, 20, 23, 21, 24, 22, 25, 28, 29});
    case 5: return type == emSettingOSDChannelName;
    case 6: return type == emSettingMoveSensitivity;
    case 8: return type == emSettingFaceRule;
    case 9: return type == emSettingCarportRule;
    case 10: return type == kSettingHumanArea || type == CDeviceConfigDlg::kSettingHumanAreas;
    case 11: return type == emSettingGBLiveProtocol || type == emSettingGBPlaybackProtocol;
    case 12: case 13: case 14: case 15: case 16: return true;
    default: return false;
  }
}

// Whether the cash-info cache keeps receipt areas for the channel.
bool CashCacheKnowsChannel(const DeviceConfigChannel& channel) {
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

std::unique_ptr<CDeviceConfigDlg>& DeviceConfigInstance() {
  static std::unique_ptr<CDeviceConfigDlg> instance;
  return instance;
}

bool SameClassName(LPCWSTR a, std::wstring_view b) {
  std::wstring_view given(a);
  if (given.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::towlower(given[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDeviceConfigDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSdTimeDel", OnWeekDelete)
UI_ON_NOTIFY(L"click", L"BtnSdTimeClear", OnWeekClear)
UI_ON_NOTIFY(L"click", L"BtnKLAreaParamSave", OnKeliuAreaSave)
// The capture-area, carport, human-detection and customer-flow pages.
UI_ON_NOTIFY(L"click", L"OpFaceMum", OnFaceOptionClick)
UI_ON_NOTIFY(L"click", L"OpFaceArea", OnFaceOptionClick)
UI_ON_NOTIFY(L"click", L"OpFaceFmix", OnFaceOptionClick)
UI_ON_NOTIFY(L"click", L"OpFaceFmixPass", OnFaceOptionClick)
UI_ON_NOTIFY(L"click", L"OpFaceClear", OnFaceOptionClick)
UI_ON_NOTIFY(L"return", L"EditMumDistance", OnFaceWidthReturn)
UI_ON_NOTIFY(L"click", L"BtnCapAreaSave", OnCapAreaSave)
UI_ON_NOTIFY(L"click", L"BtnCarStart", OnCarStartClick)
UI_ON_NOTIFY(L"click", L"BtnCarClear", OnCarClearClick)
UI_ON_NOTIFY(L"click", L"BtnSaveKeliu", OnCarportNamesSave)
UI_ON_NOTIFY(L"click", L"BtnHD_WidgetBtn", OnWidgetButton)
UI_ON_NOTIFY(L"click", L"OpHumanArea", OnHumanOptionClick)
UI_ON_NOTIFY(L"click", L"OpHumanClear", OnHumanOptionClick)
UI_ON_NOTIFY(L"click", L"BtnHumanSave", OnHumanSaveClick)
UI_ON_NOTIFY(L"link", L"LbHD_TipContent", OnHumanTipLink)
UI_ON_NOTIFY(L"click", L"BtnKeliuAreaCfg", OnKeliuGroupClick)
UI_ON_NOTIFY(L"click", L"BtnIpcParamCfg", OnKeliuGroupClick)
UI_ON_NOTIFY(L"click", L"BtnCloudParamCfg", OnKeliuGroupClick)
UI_ON_NOTIFY(L"click", L"BtnKLAlgorithmCfg", OnKeliuSubPageClick)
UI_ON_NOTIFY(L"click", L"BtnKLUploadRule", OnKeliuSubPageClick)
UI_ON_NOTIFY(L"click", L"BtnKLEntryJudge", OnKeliuSubPageClick)
UI_ON_NOTIFY(L"click", L"BtnKLSnapshot", OnKeliuSnapshotClick)
UI_ON_NOTIFY(L"click", L"OpKLOutsideDraw", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLInsideDraw", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw1", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw2", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw3", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw4", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"OpKLNondetectDraw5", OnKeliuAreaDrawClick)
UI_ON_NOTIFY(L"click", L"LbKLOutsideArea", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLInsideArea", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea1", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea2", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea3", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea4", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"LbKLNondetectArea5", OnKeliuAreaRowClick)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectAdd", AddNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear1", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear2", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear3", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear4", ClearNondetectArea)
UI_ON_NOTIFY(L"click", L"BtnKLNondetectClear5", ClearNondetectArea)
UI_ON_NOTIFY(L"killfocus", L"etKLMinMoveDistance", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLMinAliveTime", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLMinFrameCount", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLReidThresold", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLHumanThresold", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLAreaIou", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"killfocus", L"etKLTrackUploadCount", OnKeliuParamKillFocus)
UI_ON_NOTIFY(L"click", L"BtnKLEntryJudgeSwitch", OnEntryJudgeSwitch)
UI_ON_NOTIFY(L"click", L"BtnKLIpcParamSave", SaveKeliuIpcParams)
UI_ON_NOTIFY(L"click", L"BtnKLCloudParamSave", SaveKeliuCloudParams)
UI_ON_MESSAGE(WM_UI_NO_BOUND_DEVICE, OnPosBindList)
UI_ON_MESSAGE(WM_UI_WIDGET_SCENE, OnWidgetScene)
UI_ON_MESSAGE(WM_UI_DEVICE_CELL_STATE, OnDeviceCellState)
UI_ON_MESSAGE(WM_UI_KELIU_PARAM, OnParkingNameSet)
UI_ON_MESSAGE(WM_UI_KELIU_PARAM_SET, OnInspectionList)
UI_ON_MESSAGE(WM_UI_KELIU_PICTURE, OnKeliuPicture)
// Stream, picture, flip, name, overlay-switch, transport, SD-card, AI and
// motion pages (ahead of the page buttons' catch-all click).
UI_ON_NOTIFY(L"click", L"BtnMainStream", OnMainStreamClick)
UI_ON_NOTIFY(L"click", L"BtnSubStream", OnSubStreamClick)
UI_ON_NOTIFY(L"click", L"BtnDevBackLigthState", OnBacklightSwitch)
UI_ON_NOTIFY(L"click", L"BtnDevLightinhibState", OnLightInhibitionSwitch)
UI_ON_NOTIFY(L"click", L"BtnColorMode", OnImageModeClick)
UI_ON_NOTIFY(L"click", L"BtnTransMode", OnImageModeClick)
UI_ON_NOTIFY(L"click", L"BtnBigScence", OnSceneClick)
UI_ON_NOTIFY(L"click", L"BtnNormalScence", OnSceneClick)
UI_ON_NOTIFY(L"click", L"BtnImageFlipH", OnImageFlipClick)
UI_ON_NOTIFY(L"click", L"BtnImageFlipV", OnImageFlipClick)
UI_ON_NOTIFY(L"click", L"BtnOk", OnNamePositionSave)
UI_ON_NOTIFY(L"click", L"BtnStatisticSet", OnStatisticSwitch)
UI_ON_NOTIFY(L"click", L"BtnCashInfoSet", OnCashInfoSwitch)
UI_ON_NOTIFY(L"click", L"BtnScanInfoSet", OnScanInfoSwitch)
UI_ON_NOTIFY(L"click", L"CheckBoxPos", OnPosMachineCheck)
UI_ON_NOTIFY(L"click", L"BtnLiveTcp", OnTransportClick)
UI_ON_NOTIFY(L"click", L"BtnLiveUdp", OnTransportClick)
UI_ON_NOTIFY(L"click", L"BtnPlaybackTcp", OnTransportClick)
UI_ON_NOTIFY(L"click", L"BtnPlaybackUdp", OnTransportClick)
UI_ON_NOTIFY(L"click", L"BtnSDCardRecord", OnSdRecordSwitch)
UI_ON_NOTIFY(L"click", L"BtnSDCardNormal", OnSdModeClick)
UI_ON_NOTIFY(L"click", L"BtnSDCardDetect", OnSdModeClick)
UI_ON_NOTIFY(L"click", L"BtnSDCardPlan", OnSdModeClick)
UI_ON_NOTIFY(L"click", L"BtnSDCardSave", OnSdCardSave)
UI_ON_NOTIFY(L"click", L"BtnAiParamSave", OnAiParamSave)
UI_ON_NOTIFY(L"click", L"ChkMove", OnMotionCheck)
UI_ON_NOTIFY(L"click", L"BtnMStart", OnMotionDrawButton)
UI_ON_NOTIFY(L"click", L"BtnMClear", OnOverlayClear)
UI_ON_NOTIFY_TYPE(L"click", OnPageClick)
UI_ON_MESSAGE(WM_TIMER, OnTimer)
UI_ON_MESSAGE(WM_MOVE, OnPlacementMessage)
UI_ON_MESSAGE(WM_SIZE, OnPlacementMessage)
UI_ON_MESSAGE(WM_SHOWWINDOW, OnShowMessage)
UI_ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
// Stream, picture, transport, SD-card, AI and motion pages: lists, sliders
// and the sensitivity edit.
UI_ON_NOTIFY(L"itemselect", L"CbResolvPower", OnResolutionSelect)
UI_ON_NOTIFY(L"itemselect", L"CbRateType", OnRateTypeSelect)
UI_ON_NOTIFY(L"itemselect", L"CbImageQuality", OnQualitySelect)
UI_ON_NOTIFY(L"itemselect", L"CbStream", OnBitrateSelect)
UI_ON_NOTIFY(L"itemselect", L"CbFrame", OnFrameRateSelect)
UI_ON_NOTIFY(L"valuechanged", L"FrameSlider", OnFrameIntervalChange)
UI_ON_NOTIFY(L"valuechanged", L"LightSlider", OnPictureSliderChange)
UI_ON_NOTIFY(L"valuechanged", L"ContrastSlider", OnPictureSliderChange)
UI_ON_NOTIFY(L"valuechanged", L"SaturationSlider", OnPictureSliderChange)
UI_ON_NOTIFY(L"valuechanged", L"SharpeningSlider", OnPictureSliderChange)
UI_ON_NOTIFY(L"itemselect", L"CbWideDynamic", OnWideDynamicSelect)
UI_ON_NOTIFY(L"valuechanged", L"WideLevelSlider", OnWideLevelChange)
UI_ON_NOTIFY(L"valuechanged", L"EditDevBackLight", OnBacklightStrength)
UI_ON_NOTIFY(L"valuechanged", L"EditDevDarkAreaBoost", OnDarkAreaBoost)
UI_ON_NOTIFY(L"valuechanged", L"EditDevLightinhib", OnLightInhibitionStrength)
UI_ON_NOTIFY(L"valuechanged", L"BackLightSlider", OnFeatureLevelChange)
UI_ON_NOTIFY(L"valuechanged", L"SliderMove", OnMotionSliderChange)
UI_ON_NOTIFY(L"textchanged", L"EditMove", OnMotionSensitivityChanged)
UI_ON_NOTIFY(L"return", L"EditMove", OnMotionSensitivityReturn)
UI_END_EVENT_TABLE()

CDeviceConfigDlg::CDeviceConfigDlg() : CAppWindow(L"DEVICE_CONFIG_DLG.xml", 255, false) {}

void CDeviceConfigDlg::Show(HWND parent) {
  std::unique_ptr<CDeviceConfigDlg>& instance = DeviceConfigInstance();
  if (instance) return;
  std::unique_ptr<CDeviceConfigDlg> dialog(new CDeviceConfigDlg);
  if (!dialog->Create(parent, L"", WS_POPUP, 0)) return;
  dialog->CenterWindow();
  instance = std::move(dialog);
}

CDeviceConfigDlg* CDeviceConfigDlg::Instance() { return DeviceConfigInstance().get(); }

void CDeviceConfigDlg::ReleaseInstance() {
  std::unique_ptr<CDeviceConfigDlg>& instance = DeviceConfigInstance();
  if (!instance) return;
  if (IsWindow(instance->GetHWND())) DestroyWindow(instance->GetHWND());
  instance.reset();
}

DirectUICore::CControlUI* CDeviceConfigDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (SameClassName(className, L"DeviceWnd")) return new CDeviceWndUI;
  if (SameClassName(className, L"WeekPeriod")) return CreateDeviceConfigControl(L"WeekPeriod");
  if (SameClassName(className, L"KeliuDrawArea")) return CreateDeviceConfigControl(L"KeliuDrawArea");
  return nullptr;
}

void CDeviceConfigDlg::Init() {
  for (int i = 0; i < kPages; ++i) {
    pageButtons_[i] = FindControl(kDeviceConfigPages[i].button);
    pages_[i] = FindControl(kDeviceConfigPages[i].page);
  }
  videoParamPage_ = FindControl(L"VideoParamPage");
  curDevice_ = FindControl(L"VtCurDevice");
  keliuArea_ = dynamic_cast<CKeliuDrawAreaUI*>(FindControl(L"KLAreaDraw"));
  weekPeriod_ = dynamic_cast<CWeekPeriodUI*>(FindControl(L"WpSdcard"));
  if (weekPeriod_) {
    weekPeriod_->SetControls(FindControl(L"htSdcardShow"), FindControl(L"BtnSdTimeDel"),
                             FindControl(L"BtnSdTimeClear"));
    weekPeriod_->SetPlan(nullptr);
  }
  InitVideoCells();
  InitWidgetButtons();
  InitKeliuControls();
  ShowOverlaySwitchesByRights();
  InitSettingLists();
  SelectPage(0);
}

void CDeviceConfigDlg::ShowOverlaySwitchesByRights() {
  const bool customerFlow = HasPermission(kRightCustomerFlow);
  const bool receipts = HasPermission(kRightReceiptOverlay);
  SetShown(L"LblStatisticSet", customerFlow);
  SetShown(L"BtnStatisticSet", customerFlow);
  SetShown(L"LblPosSet", receipts);
  SetShown(L"BtnCashInfoSet", receipts);
  for (const wchar_t* name : {L"lblPosMachine", L"ContainerPosMachine", L"layoutPosMachine"}) SetShown(name, false);
}

void CDeviceConfigDlg::SetShown(const wchar_t* name, bool shown) {
  if (DirectUICore::CControlUI* control = FindControl(name)) control->SetVisible(shown);
}

int CDeviceConfigDlg::PageOfButton(const DirectUICore::CControlUI* control) const {
  for (int i = 0; i < kPages; ++i) {
    if (control && pageButtons_[i] == control) return i;
  }
  return -1;
}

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
  ShowOverlay(index == kMotionPage || index == kCaptureAreaPage || index == kCaptureCarPage);
}

void CDeviceConfigDlg::OnPageClick(DirectUICore::TNotifyUI& msg) {
  const int index = PageOfButton(msg.sender);
  if (index < 0) return;
  PromptUnsavedSdCard();
  SelectPage(index);
  if (index == kKeliuPage) return LoadKeliuGroup(10);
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
  request_ = DeviceSettingView{};
  values_.clear();
  entryAreaDrawn_ = false;
  if (HubletLogin* login = GetLoginPtr(); login && login->GetUserInfo()) request_.dwBAutoId = login->GetUserInfo()->dwBAutoId;
  request_.dwStoreId = channel.storeId;
  request_.dwDeviceAutoId = channel.deviceId;
  request_.dwChannelId = channel.channelId;
  std::strncpy(request_.achDeviceSn, channel.serial.c_str(), sizeof(request_.achDeviceSn) - 1);
  std::string shownSerial;
  if (channel.deviceType == kGb28181DeviceType) {
    SelectPage(kGb28181Page);
  } else {
    SelectPage(0);
    DeviceTokenInfo token{};
    HubletQzSdk* player = GetQzSdkPtr();
    if (player && player->GetDeviceTokenInfo(channel.deviceId, channel.channelId, &token) != 0) {
      shownSerial.assign(token.achSerial, strnlen(token.achSerial, sizeof(token.achSerial)));
    }
    SetSelected(L"BtnStatisticSet", CKeliuLogic::GetInstance()->HasAreas(channel.storeId, channel.deviceId,
                                                                          channel.channelId) != 0);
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
  if (shownSerial.empty() && device &&
      device->GetDeviceInfo(channel.storeId, channel.deviceId, channel.channelId, &registered) != 0) {
    shownSerial.assign(registered.achSerial, strnlen(registered.achSerial, sizeof(registered.achSerial)));
  }
  SetText(L"EtDeviceSn", shownSerial.empty() ? LangText("STRING_DEVICE_ID_PREFIX") + std::to_wstring(channel.deviceId)
                                             : vexbase::Utf8ToWide(shownSerial));
}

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
  buttons_ = DecidePageButtons(facts, refreshButtons, buttons_);
  for (int i = 0; i < kPages; ++i) {
    if (pageButtons_[i]) pageButtons_[i]->SetVisible(buttons_.visible[i]);
  }
  SetShown(L"VtPic_Face", buttons_.faceCapable);
}

void CDeviceConfigDlg::ChooseStream() {
  HubletDevice* device = GetDevicePtr();
  subStream_ = device && device->GetDeviceRateType(request_.achDeviceSn) == 0 ? 1 : 0;
  if (buttons_.faceCapable) subStream_ = 1;
  SetShown(L"BtnMainStream", buttons_.mainStreamOffered);
  if (!buttons_.faceCapable && currentPage_ == kCaptureAreaPage && aiCapability_ != 1) SelectPage(0);
}

void CDeviceConfigDlg::ShowLoading(bool refreshButtons) {
  if (request_.dwStoreId == 0 || request_.dwDeviceAutoId == 0) return;
  if (DirectUICore::CControlUI* tip = FindControl(L"TipContent")) tip->SetText(LangText("STRING_LOAD_CONFIG_TIP_DGP"));
  SetShown(L"TipPage", true);
  SetShown(L"SetPage", false);
  ApplyPageButtons(refreshButtons);
  if (channel_.deviceType == kGb28181DeviceType) {
    if (currentPage_ == kOverlayPage) {
      SetShown(L"htStatisticSet", false);
      SetShown(L"htScanCodeSet", false);
      SetShown(L"htPosSet", true);
    }
  } else {
    ChooseStream();
  }
  filling_ = true;
  SetSelected(subStream_ == 0 ? L"BtnMainStream" : L"BtnSubStream", true);
  filling_ = false;
  if (auto* posList = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"ContainerPosMachine"))) posList->RemoveAll();
  if (const int32_t kind = PageSettingKind(currentPage_, subStream_); kind != 0 && kind != request_.nKind) {
    // The kept values belong to the kind shown before: a read sent with
    // them would tell the business layer the new kind is already known.
    request_.nKind = kind;
    std::memset(request_.abSection, 0, sizeof(request_.abSection));
  }
  if (currentPage_ == kAiParamPage) request_.wOption = static_cast<uint16_t>(aiCapability_);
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

// The dialog forgets its device; the motion, face, human and acceptance
// cells stop, the capture areas' cells are left as they are.
void CDeviceConfigDlg::OnClose(DirectUICore::TNotifyUI&) {
  PromptUnsavedSdCard();
  request_ = DeviceSettingView{};
  ShowWindow(false);
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    for (const wchar_t* name : kDeviceConfigStoppedCells) {
      auto* cell = dynamic_cast<CDeviceWndUI*>(FindControl(name));
      if (cell && cell->GetHWND()) player->StopPlayerWindow(cell->GetHWND(), 0);
    }
  }
}

bool CDeviceConfigDlg::OnCapabilityRsp(bool supported, const DeviceSettingView& answer) {
  const bool boundChannel = answer.dwStoreId == request_.dwStoreId && answer.dwDeviceAutoId == request_.dwDeviceAutoId &&
                            answer.dwChannelId == request_.dwChannelId && request_.dwStoreId != 0;
  if (!boundChannel) return false;
  // A late answer of an earlier page is not the current page's.
  if (answer.nKind != request_.nKind) return false;
  if (!supported && answer.nKind == kAiKind) {
    // The AI page shows its own cannot-be-set tip instead.
    filling_ = true;
    SetShown(L"TipPage", false);
    SetShown(L"SetPage", true);
    KeepReadAnswer(answer);
    values_[emSettingAIParam].value.anWidthList[0] = -1;
    ShowLoadedPage();
    filling_ = false;
    return true;
  }
  if (!supported && answer.nKind >= kFirstKeliuKind && answer.nKind <= kLastKeliuKind) return ShowKeliuUnsupported(), true;
  if (!supported) {
    const std::wstring message = answer.nKind == kSdCardKind
                                     ? LangText("STRING_SD_CARD_UNSUPPORTED")
                                     : LangFormatText("STRING_NO_SUPPORT_CONFIG_DGP", channel_.name);
    SetShown(L"TipPage", true);
    SetShown(L"SetPage", false);
    if (DirectUICore::CControlUI* tip = FindControl(L"TipContent")) tip->SetText(message);
    return true;
  }
  filling_ = true;
  if (answer.nKind < kFirstKeliuKind || answer.nKind > kLastKeliuKind) {
    SetShown(L"TipPage", false);
    SetShown(L"SetPage", true);
  }
  KeepReadAnswer(answer);
  ShowLoadedPage();
  filling_ = false;
  return true;
}

bool CDeviceConfigDlg::OnParamRsp(const SdkDeviceSettingParam* answer, int code) {
  if (!answer || request_.dwStoreId == 0 || answer->dwStoreId != request_.dwStoreId ||
      answer->dwDeviceAutoId != request_.dwDeviceAutoId || answer->dwChannelId != request_.dwChannelId) {
    return false;
  }
  if (!KindTakesWrittenType(request_.nKind, static_cast<int>(answer->emType))) return false;
  filling_ = true;
  ShowWriteResult(code);
  TakeWriteAnswer(*answer, code);
  filling_ = false;
  return true;
}

// Where a failed write's echo is what the device holds (the business layer
// hands back the kept values), the values are taken whatever the code;
// elsewhere only on success.
void CDeviceConfigDlg::TakeWriteAnswer(const SdkDeviceSettingParam& answer, int code) {
  const int type = static_cast<int>(answer.emType);
  const bool success = code == 0;
  if (TakeOwnPagesWrite(answer, success)) return;
  // Made only when a value is taken: a record kept means the type was reported.
  auto kept = [this, type]() -> SdkDeviceSettingParam& { return values_[type]; };
  switch (request_.nKind) {
    case 1: case 3:
      kept() = answer;
      return ShowStreamValues();
    case 2: case 4:
      kept() = answer;
      return ShowPictureValues();
    case 5:
      // The answer's place is the camera's: the written one, or on a
      // refusal the kept one.
      kept() = answer;
      return ShowNamePosition();
    case 6:
      kept().motion.nSensitivity = answer.motion.nSensitivity;
      kept().motion.nMotionSwitch = answer.motion.nMotionSwitch;
      kept().motion.nSnapshotSwitch = answer.motion.nSnapshotSwitch;
      kept().motion.nRegionTop = answer.motion.nRegionTop;
      kept().motion.nRegionLeft = answer.motion.nRegionLeft;
      kept().motion.nRegionBottom = answer.motion.nRegionBottom;
      kept().motion.nRegionRight = answer.motion.nRegionRight;
      return ShowMotionValues();
    case 8:
      kept().faceRule = answer.faceRule;
      ShowFaceCaptureValues();
      return EnableFaceCapture(true);
    case 9:
      if (success) {
        kept().value.nWidth = answer.value.nWidth;
        kept().value.nHeight = answer.value.nHeight;
        kept().value.nStrength = answer.value.nStrength;
        kept().value.nLevel = answer.value.nLevel;
      }
      return ShowVehiclePage();
    case 10:
      if (success) kept().faceRule = answer.faceRule;
      return ShowHumanValues();
    case 11:
      if (success) kept().value.nValue = answer.gbProtocol.nProtocol;
      return ShowTransportPage();
    case 12:
      return TakeSdCardWrite(answer, success);
    case 13:
      if (success) {
        SdkDeviceSettingParam& ai = values_[emSettingAIParam];
        for (int i = 0; i < 4; ++i) ai.value.anWidthList[i] = answer.value.anWidthList[i];
      }
      ShowAiParams();
      return EnableAiParams(true);
    default:
      return;
  }
}

void CDeviceConfigDlg::TakeSdCardWrite(const SdkDeviceSettingParam& answer, bool success) {
  if (!success) return;
  values_[emSettingSDCardInfo].storage.record_status = answer.storage.record_status;
  values_[emSettingRecordMode].storage.mode = answer.storage.mode;
  if (answer.storage.mode == kRecordModePlan) {
    const WeekPlan plan = WeekPlanOf(answer.storage.week);
    SdkSettingStorageLayout& kept = values_[emSettingStoragePlan].storage;
    for (int day = 0; day < kPlanDays; ++day) {
      for (int period = 0; period < kPlanPeriods; ++period) kept.week[day][period] = plan.days[day][period];
    }
    if (weekPeriod_) weekPeriod_->SetPlan(&plan);
  }
  EnableSdCard(true);
}

void CDeviceConfigDlg::ShowWriteResult(int code) {
  for (const WriteResultLabel& entry : kWriteResultLabels) {
    if (entry.kind != request_.nKind) continue;
    DirectUICore::CControlUI* label = FindControl(entry.label);
    if (!label) return;
    ::KillTimer(GetHWND(), kTipTimer);
    label->SetText(LangFormatText("STRING_DEV_PARAM_MRP", GetErrorCodeText(code)));
    ::SetTimer(GetHWND(), kTipTimer, kTipTimerMs, nullptr);
    return;
  }
}

LRESULT CDeviceConfigDlg::OnTimer(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam != kTipTimer) return 0;
  handled = true;
  ::KillTimer(GetHWND(), kTipTimer);
  for (const WriteResultLabel& entry : kWriteResultLabels) {
    if (DirectUICore::CControlUI* label = FindControl(entry.label)) label->SetText(L"");
  }
  return 0;
}

namespace {

// The capability answer the device list hands on.
void ShowFunctionAnswerInDialog(const SdkDeviceFunctionInfo* record) {
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  if (!record || !dialog) return;
  // The capability answer of the channel the dialog waits to show.
  const DeviceSettingView& bound = dialog->currentRequest();
  if (bound.dwDeviceAutoId != record->nDeviceAutoId || bound.dwChannelId != record->nChannelId) return;
  dialog->ShowLoading(true);
  // The answer names the device as the service knows it now; the carport
  // page asks for its parking names under that name.
  dialog->OnDeviceRenamed(record->nDeviceAutoId, record->nChannelId,
                          vexbase::FieldText(record->achDeviceId, sizeof(record->achDeviceId)));
  dialog->ShowWindow(true);
}

// The device list's settings entry.
void OpenConfigDialogForDevice(HWND owner, const CDeviceItem& item) {
  CDeviceConfigDlg::Show(owner);
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  if (!dialog) return;
  dialog->ShowWindow(false);
  dialog->SetDevice(DeviceConfigChannelOf(item));
  // Without a known capability the dialog waits for its answer, hidden.
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && player->GetDeviceFunctionUser(11, item.deviceId, item.channelId) != 0) {
    dialog->ShowLoading(true);
    dialog->ShowWindow(true);
  }
}

void HideConfigDialog() {
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  const HWND window = dialog ? dialog->GetHWND() : nullptr;
  if (window && ::IsWindow(window)) ::ShowWindow(window, SW_HIDE);
}

}  // namespace

DeviceConfigEntry DeviceConfigDialogEntry() { return {&OpenConfigDialogForDevice, &ShowFunctionAnswerInDialog, &HideConfigDialog}; }
