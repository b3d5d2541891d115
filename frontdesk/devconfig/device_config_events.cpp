// The device configuration dialog's message map: which control's
// notification and which window message reaches which of its operations.
// The named entries come first; the page buttons' catch-all click follows
// the controls of the pages. The page classes' own tables are asked first.
#include "base/wm_ui_ids.h"
#include "devconfig/device_config_dlg.h"

// Routes notifications and window messages to the dialog's handlers. Notify offers a notification
// to the customer-flow, human-detection and stream pages first, and only one that none of them
// claims reaches this table; HandleMessage does the same for window messages with the first two
// pages. The click entries that name a control stand above the entry for the bare click type, so a
// new named click belongs above it as well. That last entry leads to OnPageClick, which ignores
// senders that are not page buttons. Several controls share one handler, such as the four picture
// sliders.
UI_BEGIN_EVENT_TABLE(CDeviceConfigDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSdTimeDel", OnWeekDelete)
UI_ON_NOTIFY(L"click", L"BtnSdTimeClear", OnWeekClear)
// The capture-area and carport pages.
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
UI_ON_MESSAGE(WM_UI_DEVICE_CELL_STATE, OnDeviceCellState)
UI_ON_MESSAGE(WM_UI_KELIU_PARAM, OnParkingNameSet)
UI_ON_MESSAGE(WM_UI_KELIU_PARAM_SET, OnInspectionList)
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
// Picture, transport, SD-card, AI and motion pages: lists, sliders and the
// sensitivity edit.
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

bool CDeviceConfigDlg::Notify(DirectUICore::TNotifyUI& msg) {
  // The chain stops at the first true, so at most one of the four claims a notification. If keliu_
  // returns true for a click, neither the other pages nor OnPageClick hear of it. A page must
  // therefore return false for controls that are not its own, or the entries above stop working
  // for them.
  return keliu_.Notify(msg) || human_.Notify(msg) || stream_.Notify(msg) || CAppWindow::Notify(msg);
}

// The customer-flow and human-detection pages see a window message before the dialog does. The
// stream page is not asked here; it takes part in notifications only.
LRESULT CDeviceConfigDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The casts give both pages one pointer type, which the braced list needs in order to be
  // iterated.
  for (DirectUICore::CNotifyUIImpl* page : {static_cast<DirectUICore::CNotifyUIImpl*>(&keliu_),
                                            static_cast<DirectUICore::CNotifyUIImpl*>(&human_)}) {
    // Starts as false for each page, so a page that does not touch the flag counts as not having
    // taken the message.
    bool handled = false;
    const LRESULT result = page->MessageHandler(msg, wParam, lParam, handled);
    // The flag decides, not the result, since 0 is an ordinary answer for a processed message. A
    // page that claims WM_TIMER keeps it from OnTimer, so it should set the flag just for timers
    // it owns.
    if (handled) return result;
  }
  // Messages neither page took go on to the base class.
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}
