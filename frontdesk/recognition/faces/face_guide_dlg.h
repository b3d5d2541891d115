#pragma once
// The shopping-guide dialog of the face shop: the store's guides as
// picture tiles, three to a row; the user picks one and OK binds it to the
// customer (result 1; 2 when cancelled). The guides are read from the
// business layer's cache at each step. Modal, one run. GUI thread only.
#include <vexor/directui/app_window.h>

#include <memory>
#include <string>

namespace DirectUICore {
class CDialogBuilder;
}

class CFaceGuideDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_ADD_FACE_GUIDE.xml";
  static constexpr const wchar_t* kTileLayout = L"FaceShop/WIDGET_FACEPIC_ITEM.xml";

  CFaceGuideDlg(int storeId, const std::string& userId);
  ~CFaceGuideDlg() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  int Selected() const { return selected_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFaceGuideDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnGuidePick(DirectUICore::TNotifyUI& msg);
  void OnGuideOk(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CFaceGuideDlg)

 private:
  void FillGuides();
  void SelectGuide(int oldIndex, int newIndex);

  int storeId_ = 0;
  std::string userId_;
  int selected_ = -1;
  std::unique_ptr<DirectUICore::CDialogBuilder> tiles_;
  bool tilesParsed_ = false;
};
