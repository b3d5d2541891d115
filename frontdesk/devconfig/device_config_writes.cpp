// The device's answers to the device configuration dialog: the capability
// answer that shows the page's values or its cannot-be-set tip, and the
// write answers each page takes back, with the result label a page shows
// for a while.
#include <hublet/hublet.h>

#include <initializer_list>
#include <string>

#include <vexor/directui/control.h>

#include "devconfig/device_config_dlg.h"
#include "devconfig/week_period_ui.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

constexpr int32_t kSdCardKind = 12;
constexpr int32_t kAiKind = 13;
constexpr int32_t kFirstKeliuKind = 14;
constexpr int32_t kLastKeliuKind = 16;

// The result label of each page kind that shows write results.
struct WriteResultLabel {
  int32_t kind;
  const wchar_t* label;
};
constexpr WriteResultLabel kWriteResultLabels[] = {
    {6, L"LbMove"}, {8, L"LbCapArea"}, {9, L"LbCar"}, {10, L"LbHumanTip"}};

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
    case 10: return type == kSettingHumanArea || type == CHumanDetectPage::kSettingHumanAreas;
    case 11: return type == emSettingGBLiveProtocol || type == emSettingGBPlaybackProtocol;
    case 12: case 13: case 14: case 15: case 16: return true;
    default: return false;
  }
}

}  // namespace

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
  if (!supported && answer.nKind >= kFirstKeliuKind && answer.nKind <= kLastKeliuKind) return keliu_.ShowKeliuUnsupported(), true;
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
  KeepReadAnswer(answer);
  const bool complete = HasPageValues();
  if (answer.nKind < kFirstKeliuKind || answer.nKind > kLastKeliuKind) {
    if (!complete) SetText(L"TipContent", LangText("STRING_LOAD_CONFIG_TIP_DGP"));
    SetShown(L"TipPage", !complete);
    SetShown(L"SetPage", complete);
  }
  if (complete) ShowLoadedPage();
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
  if (keliu_.TakeKeliuWrite(answer, success) || human_.TakeHumanAreasWrite(answer)) return;
  // Made only when a value is taken: a record kept means the type was reported.
  auto kept = [this, type]() -> SdkDeviceSettingParam& { return values_[type]; };
  switch (request_.nKind) {
    case 1: case 3:
      kept() = answer;
      return stream_.ShowStreamValues();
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
      return human_.ShowHumanValues();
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

// The save froze the page; whatever the answer it is given back showing
// what the card keeps, so a refused plan is not left drawn as if saved.
void CDeviceConfigDlg::TakeSdCardWrite(const SdkDeviceSettingParam& answer, bool success) {
  if (success) {
    values_[emSettingSDCardInfo].storage.record_status = answer.storage.record_status;
    values_[emSettingRecordMode].storage.mode = answer.storage.mode;
    if (answer.storage.mode == kRecordModePlan) {
      const WeekPlan plan = WeekPlanOf(answer.storage.week);
      SdkSettingStorageLayout& kept = values_[emSettingStoragePlan].storage;
      for (int day = 0; day < kPlanDays; ++day) {
        for (int period = 0; period < kPlanPeriods; ++period) kept.week[day][period] = plan.days[day][period];
      }
    }
  }
  EnableSdCard(true);
  ShowSdCardValues();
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
