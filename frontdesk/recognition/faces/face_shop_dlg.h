#pragma once
// The face shop's customer detail window: one store customer recognised by
// face, opened from a face-shop message. It shows this arrival's snapshot
// beside the registered picture, the base information, the tags and the
// consumption figures; from it the user binds a shopping guide, registers
// a member, edits the tags and reports a wrong match (then merges with a
// similar face). Further customers opened while it is up queue as tiles in
// a strip on top. One instance for the process, created on first use and
// hidden when closed. GUI thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>

#include <memory>
#include <vector>

namespace DirectUICore {
class CDialogBuilder;
}

class CFaceShopDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_FACESHOP_DETAIL.xml";
  static constexpr const wchar_t* kTileLayout = L"FaceShop/WIDGET_FACEINFO_ITEM.xml";
  static constexpr int kSingleHeight = 490;
  static constexpr int kStripHeight = 610;

  // Creates the window once, a popup of `parent` centred over it.
  static CFaceShopDlg* Show(HWND parent);
  static CFaceShopDlg* GetInstance();
  static void Destroy();
  // Adds a customer (store id, user id, message sequence number in `mode`)
  // or refreshes the one shown.
  static void SetFaceInfo(CFaceShopDlg* dialog, const SdkFaceUserParam& param);

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  const std::vector<SdkFaceUserParam>& FaceList() const { return faces_; }
  int CurrentIndex() const { return current_; }

 protected:
  CFaceShopDlg();
  ~CFaceShopDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"CFaceShopDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { CloseAndForget(); }
  void OnBtnFacePre(DirectUICore::TNotifyUI&);
  void OnBtnFaceNext(DirectUICore::TNotifyUI&);
  void OnBtnFaceGuide(DirectUICore::TNotifyUI&);
  void OnBtnFaceVip(DirectUICore::TNotifyUI&);
  void OnBtnFaceNo(DirectUICore::TNotifyUI&);
  void OnFaceTileClick(DirectUICore::TNotifyUI& msg);
  void OnBtnAddFaceTag(DirectUICore::TNotifyUI&);
  LRESULT OnFaceUserLike(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceMerged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceGuide(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceGuideSet(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceTags(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceTagSet(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CFaceShopDlg)

 private:
  struct Detail;
  void AddOrRefresh(const SdkFaceUserParam& param);
  bool ReadDetail(const char* userId, Detail* out) const;
  bool ReadCurrent(Detail* out) const;
  void ShowBaseInfo(const SdkFaceUserDetailInfo& detail, int sequence);
  void ShowConsumption(const SdkFaceConsumptionInfo& consumption);
  void ShowTags(const std::vector<SdkFaceTagItem>& tags);
  void ShowCustomer(const Detail& detail, int sequence);
  void AddTile(const Detail& detail);
  void MarkTiles(int oldIndex, int newIndex);
  void UpdateArrows();
  void RefreshEntryOf(const std::string& userId);
  void CloseAndForget();
  int Sequence(int index) const;
  bool CurrentValid() const { return current_ >= 0 && current_ < static_cast<int>(faces_.size()); }

  std::vector<SdkFaceUserParam> faces_;
  int current_ = -1;
  std::unique_ptr<DirectUICore::CDialogBuilder> tiles_;
  bool tilesParsed_ = false;
};

// Opens the customer detail for a face-shop arrival (creating the window on
// first use over `parent`), shows it and adds the customer.
void OpenFaceShopDlg(HWND parent, const SdkFaceUserParam& param);
