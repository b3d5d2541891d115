#pragma once
// The multi heat-map page of the app centre: a store's fisheye heat cameras
// calibrated against its floor plan in three steps, (1) the floor-plan
// picture uploaded with its real size and origin, (2) on each camera's
// screenshot a centre and three anchors marked with their floor-plan
// positions, each saved camera projected through the fusion plug-in, (3)
// every projected camera fused onto the floor plan and shown. Floor plans
// and marks are the business layer's cache; uploads happen only through
// the two save buttons. GUI thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alarms/muli_hot_fusion.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
struct TNotifyUI;
}  // namespace DirectUICore
class CMarkMapUI;

class CMuliHot_AppPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
  UI_DECLARE_EVENT_TABLE(CMuliHot_AppPage)

 public:
  static constexpr const wchar_t* kLayout = L"HotArea/MuliHot_Page.xml";
  static constexpr const wchar_t* kTilePictureName = L"MuliHotBkPic";
  static constexpr unsigned kMarkMapTimer = 5339;
  static constexpr unsigned kMarkMapTimerMs = 1000;
  enum Step { kNoStep = 0, kStepUpload = 1, kStepMark = 2, kStepShow = 3 };

  CMuliHot_AppPage();
  ~CMuliHot_AppPage() override;
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  void OnShow();
  // Loads the fusion plug-in once; true when both entry points are bound.
  bool LoadDll();

  int CurrentStep() const { return step_; }
  int SelectedIndex() const { return selected_; }
  const SdkMuliHotCadInfo& FloorPlan() const { return plan_; }
  const std::vector<SdkHotDeviceMarkInfo>& Marks() const { return marks_; }
  const HotsFlowFusePlugin& Plugin() const { return plugin_; }
  // The store id of the picker's selected item (0 when none).
  int StoreId() const;

 protected:
  // The plug-in's file; tests may load it from elsewhere.
  virtual const char* PluginLibrary() const { return HotsFlowFusePlugin::kLibrary; }

  void OnBtnQuery(DirectUICore::TNotifyUI& msg);
  void OnStoreSelect(DirectUICore::TNotifyUI& msg);
  void OnStepUploadClick(DirectUICore::TNotifyUI& msg);
  void OnStepMarkClick(DirectUICore::TNotifyUI& msg);
  void OnStepShowClick(DirectUICore::TNotifyUI& msg);
  void OnBtnUploadCad(DirectUICore::TNotifyUI& msg);
  void OnBtnCadSave(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkSave(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkModify(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkDelete(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkCenter(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkPoint(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkClear(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkReshoot(DirectUICore::TNotifyUI& msg);
  void OnBtnMarkSaveAll(DirectUICore::TNotifyUI& msg);
  void OnMarkMapTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnStoresRsp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCadRsp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMarksRsp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCadSetRsp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMarksSetRsp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnBkSetRsp(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  // The steps (muli_hot_app_page.cpp).
  void SetBusy(bool enabled, int panel);
  void ShowPanel(int step);
  void EnterStep(int step);
  void OnStepUpload();
  void OnStepMark();
  void OnStepShow();
  bool FloorPlanUploaded() const;
  void FillStoreCombo();
  void ShowCad();
  void ReadCadEdits();
  void SaveCad(bool upload);
  void ForgetStore();
  void AnswerArrived(int panel);

  // The marks and the fusion (muli_hot_app_page_marks.cpp).
  void BuildDeviceTiles();
  void SelectDevice();
  void OnDeviceTileClick(DirectUICore::CControlUI* picture);
  void ShowMarkOpBar(bool show, int index);
  void PlaceMarkOpBar(int index, bool entry);
  void SaveMark(bool upload);
  bool ProjectMark(const SdkHotDeviceMarkInfo& mark);
  bool FuseImages(const std::string& outPath, FishSize* size);
  int CountProjectedMarks() const;
  std::string PlayPicFolder() const;
  std::string TilePicturePath(const SdkHotDeviceMarkInfo& mark) const;
  void EnableMarkButtons(bool centre, bool point, bool clear);

  // A decimal edit's value (-99999 to 99999); empty or other text gives 0.
  static int NumberOfText(const std::wstring& text);
  DirectUICore::CControlUI* Find(const wchar_t* name) const;
  void Show(const wchar_t* name, bool visible);
  void Enable(const wchar_t* name, bool enabled);
  void SetText(const wchar_t* name, const std::wstring& text);
  std::wstring TextOf(const wchar_t* name) const;

  SdkMuliHotCadInfo plan_{};
  int selected_ = -1;
  std::vector<SdkHotDeviceMarkInfo> marks_;
  HotsFlowFusePlugin plugin_;
  int step_ = kNoStep;
  DirectUICore::CControlUI* currentStepButton_ = nullptr;
  DirectUICore::CControlUI* currentPanel_ = nullptr;
  CMarkMapUI* markMap_ = nullptr;
  std::string markMapPicture_;  // the background the mark control waits for
};

// The app centre's entry: builds the page's layout into `parent` with a new
// page as builder callback, hosts the page (InitPage, notifier and message
// filter of `paintManager`) and returns it; null when the layout does not
// build. The caller owns the page, calls UnhostPage before deleting it, and
// calls OnShow each time it shows the page.
CMuliHot_AppPage* CreateMuliHotPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                    DirectUICore::CPaintManagerUI& paintManager);
