#pragma once
// The heat-area overlay of a playback cell: a pop-up laid over the cell's
// video that shows the camera's heat picture with its named heat areas
// (CHotAreaUI) and, on a press inside an area, the area's customer flow in
// a small pop-up at its bottom-left corner for 4 s. Presses and releases
// are also posted to the video window underneath. GUI thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>

#include <memory>
#include <string>
#include <vector>

class CHotAreaUI;
namespace DirectUICore {
class CLabelUI;
}

// Whether `point` lies inside `polygon` by counting crossings: an edge
// counts when its two y differ, the point's y lies in the half-open span
// from one end's y to the other's (lower bound included) and the point's
// x is left of the crossing (integer arithmetic).
bool HotPolygonContains(const std::vector<POINT>& polygon, POINT point);
// The first area (cache order) with more than two points and a name that
// holds `point` (dialog client coordinates), its points scaled from the
// w x h heat picture onto the dialog's `size`; -1 when none, or when the
// picture has no size.
int HotAreaIndexAt(const std::vector<SdkHotAreaItem>& areas, const SdkHotBkInfo& picture, SIZE size, POINT point);

// The flow figures of one heat area.
class CDlgHotKeliu : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"HotArea/DlgHotKeliu.xml";
  CDlgHotKeliu() : CAppWindow(kLayout, 255, false) {}
  void Init() override;
  void SetFlow(const SdkHotKeliuItem& flow);

 private:
  DirectUICore::CLabelUI* keliuCount_ = nullptr;
  DirectUICore::CLabelUI* stopCount_ = nullptr;
  DirectUICore::CLabelUI* stopRate_ = nullptr;
  DirectUICore::CLabelUI* stopTime_ = nullptr;
};

class CDlgHotArea : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"HotArea/DlgHotArea.xml";
  static constexpr UINT kPictureTimer = 5338;
  static constexpr UINT kPictureMs = 50;
  static constexpr UINT kPopupTimer = 5340;
  static constexpr UINT kPopupMs = 4000;

  CDlgHotArea() : CAppWindow(kLayout, 255, false) {}
  ~CDlgHotArea() override;
  void Init() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  // Takes the heat picture of the record (its serial, address and the video
  // window that asked): downloads it into the play-picture folder and shows
  // it under the areas on the next picture timer.
  void SaveAreaPicture(const SdkHotPicInfo& record);
  // The areas arrived or changed: drawn again from the cache.
  void RedrawAreas();

  const SdkHotPicInfo& Record() const { return record_; }
  const std::wstring& PicturePath() const { return picture_; }
  CHotAreaUI* Areas() const { return area_; }
  CDlgHotKeliu* Popup() const { return popup_.get(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPictureTimer();
  void HitTest();
  void PlacePopup();
  void HidePopup();
  HWND VideoWindow() const;
  void ForwardToVideo(UINT msg, LPARAM lParam);

  SdkHotPicInfo record_{};
  std::string key_;
  std::wstring picture_;
  DirectUICore::CControlUI* vtHotArea_ = nullptr;
  CHotAreaUI* area_ = nullptr;
  std::unique_ptr<CDlgHotKeliu> popup_;
};
