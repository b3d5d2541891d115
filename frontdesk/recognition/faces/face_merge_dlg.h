#pragma once
// The two dialogs that follow "not the same person?" in the face shop.
// CFaceConfirmDlg shows this arrival's snapshot beside the registered
// picture and asks whether they are the same person (result 1: not the
// same). CFaceMergeDlg shows the snapshot beside up to five similar
// customers; OK merges the chosen one with the customer shown (result 2),
// "no same person" gives 1. Both are modal and live for one run. GUI
// thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>

class CFaceConfirmDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_FACE_CONFIRM.xml";
  CFaceConfirmDlg(const SdkFaceUserDetailInfo& detail, int sequence);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFaceConfirmDlg"; }
  void Init() override;
  void OnNotSame(DirectUICore::TNotifyUI&) { Close(1); }
  void OnSame(DirectUICore::TNotifyUI&) { Close(2); }
  UI_DECLARE_EVENT_TABLE(CFaceConfirmDlg)

 private:
  SdkFaceUserDetailInfo detail_{};
  int sequence_ = 0;
};

class CFaceMergeDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_FACE_MERGE.xml";
  static constexpr int kShownFaces = 5;
  CFaceMergeDlg(const SdkFaceUserLikeParam& param, int sequence);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  int Selected() const { return selected_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFaceMergeDlg"; }
  void Init() override;
  void OnNoSamePerson(DirectUICore::TNotifyUI&) { Close(1); }
  void OnMergeClose(DirectUICore::TNotifyUI&) { Close(2); }
  void OnPickFace(DirectUICore::TNotifyUI& msg);
  void OnMergeOk(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CFaceMergeDlg)

 private:
  void MarkFace(int position, bool selected);

  SdkFaceUserLikeParam param_{};
  int sequence_ = 0;
  int selected_ = -1;
  DirectUICore::CControlUI* faces_[kShownFaces] = {};
};
