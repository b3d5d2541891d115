#pragma once
// Every recorded arrival of one blacklisted person, 20 rows a page. The
// face list page stores the person's query and sends it; the dialog shows
// itself when the answer comes and opens an arrival's detail from a row.
// One dialog for the process; closing only hides it. GUI thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include "recognition/faces/face_list_rows.h"

struct FaceListPage;
namespace DirectUICore {
class CListUI;
}

class CBlackArriveDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Facelist/DLG_BLACKLIST_ARRIVE.xml";
  static constexpr const wchar_t* kRowLayout = L"Facelist/WIDGET_FACEARRIVE_ITEM.xml";

  // The dialog, created hidden over `owner` on first use.
  static CBlackArriveDlg* OpenBlackArriveDlg(HWND owner);
  static CBlackArriveDlg* Instance();
  static void DestroyInstance();

  // The person's query, replaced before the person's first request.
  void SetQuery(const SdkFaceListParam& query) { query_ = query; }
  const SdkFaceListParam& Query() const { return query_; }
  // Sends the stored query for the page in the page box.
  void SendQuery();

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  CBlackArriveDlg();
  LPCWSTR GetWindowClassName() const override { return L"CBlackArriveDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }
  void OnLookVideo(DirectUICore::TNotifyUI& msg);
  void OnPageButton(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CBlackArriveDlg)

 private:
  void OnFaceList(int code, LPARAM list);
  void EnableControls(bool on);
  void AddRow(const SdkFaceListItem& item);

  SdkFaceListParam query_{};
  const FaceListPage* answer_ = nullptr;  // hublet's cache of the per-person list
  FaceListPager pager_;
  DirectUICore::CListUI* list_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
};
