#pragma once
// The standard of one inspection-template item ("ExamItemDetail.xml"):
// its explanation and up to three standard pictures, loaded into tiles
// from signed addresses the business layer asks the service for. One
// modal run per use. GUI thread only.
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>

#include <functional>
#include <string>
#include <vector>

namespace inspection {

class DlgTempleItemDetail : public DirectUICore::CAppWindow {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kBaseHeight = 110;
  static constexpr int kPicturesHeight = 112;
  static constexpr int kPictureTiles = 3;

  // Who shows the signed pictures full size from a start index; the
  // default (also after an empty one is set) is the standard-picture
  // viewer.
  using StandardViewer = std::function<void(HWND owner, const std::vector<std::wstring>& urls, int start)>;
  static void SetStandardViewer(StandardViewer viewer);

  // Builds, runs modally and destroys the dialog over `owner`.
  static int Show(SdkExamItem item, HWND owner);

  explicit DlgTempleItemDetail(const SdkExamItem& item);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  const std::vector<std::wstring>& SignedUrls() const { return signedUrls_; }
  // The process-wide number the next cached picture file gets.
  static int NextPictureNumber();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"DlgTempleItemDetail"; }
  void Init() override;
  virtual void OnWindowInit();
  virtual void ShowPicture1(DirectUICore::TNotifyUI&) { ShowPicture(0); }
  virtual void ShowPicture2(DirectUICore::TNotifyUI&) { ShowPicture(1); }
  virtual void ShowPicture3(DirectUICore::TNotifyUI&) { ShowPicture(2); }
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(2); }
  LRESULT OnSignedUrls(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(DlgTempleItemDetail)

 private:
  void ShowPicture(int start);
  int PictureCount() const;

  SdkExamItem item_;
  std::vector<std::wstring> signedUrls_;
};

}  // namespace inspection
