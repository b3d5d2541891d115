#pragma once
// Asks for the folder and the file name of an export. The texts of the
// caller are written only after "BtnOk"; every other way out, the window's
// own close included, leaves them as they were and counts as cancelled.
#include <vexor/directui/app_window.h>

#include <string>

class CPathChoiceDlg : public DirectUICore::CAppWindow {
 public:
  // The characters a file name may not hold.
  static constexpr const wchar_t* kRefusedChars = L":\\/*?\"<>|";

  CPathChoiceDlg(std::wstring* result, std::wstring* folder, std::wstring* fileName,
                 const DirectUICore::UIString& layout = L"DLG_PATH_CHOOSE.xml", bool selfDelete = true);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPathChoiceDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnOk(DirectUICore::TNotifyUI&);
  void OnCancel(DirectUICore::TNotifyUI&);
  void OnBrowse(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CPathChoiceDlg)

 private:
  std::wstring* result_;
  std::wstring* folder_;
  std::wstring* fileName_;
};

// Runs the dialog modally over the main window; true when the user
// confirmed, `folder` and `fileName` then holding the entries.
bool ShowPathChoice(std::wstring& folder, std::wstring& fileName);
