/*
 * Declares a main window that stays open for the whole run and two dialogs that run modally above
 * it. The main window and the account dialog share one CMainLogic, which they use but don't own:
 * accounts are read and written by direct calls, while starting and casting are posted as
 * commands. A monitor's index ties it together, being the tile's position, the button's tag and
 * the account's place.
 */
#pragma once
// The launcher's three windows, built into the program: the main window
// with one tile per secondary monitor, the account dialog and the
// confirmation dialog. All process and window work goes to the worker as
// commands.
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <string>

#include "main_logic.h"

class CMainWnd : public DirectUICore::CAppWindow {
 public:
  explicit CMainWnd(CMainLogic* logic);
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  // Safe to repeat, since it derives the whole tile from the logic's data; an index out of range
  // changes no tile's state.
  void RefreshTile(int index);

 protected:
  using DirectUICore::CAppWindow::OnClose;
  LPCWSTR GetWindowClassName() const override { return L"CMainWnd"; }
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  void AddTile(int index);
  void OnMin(DirectUICore::TNotifyUI& msg);
  void OnCloseClick(DirectUICore::TNotifyUI& msg);
  void OnEditAccount(DirectUICore::TNotifyUI& msg);
  void OnDeleteAccount(DirectUICore::TNotifyUI& msg);
  void OnLogin(DirectUICore::TNotifyUI& msg);
  void OnPost(DirectUICore::TNotifyUI& msg);
  void OnBack(DirectUICore::TNotifyUI& msg);
  void OnInitAll(DirectUICore::TNotifyUI& msg);
  void OnPostAll(DirectUICore::TNotifyUI& msg);
  LRESULT OnRefreshTiles(WPARAM wParam, LPARAM lParam, bool& handled);
  DirectUICore::CControlUI* TileControl(int index, const wchar_t* name);

  // Not owned; it must live longer than the window.
  CMainLogic* logic_;
  // Keeps the parsed tile layout, so it has to last as long as tiles are added.
  DirectUICore::CDialogBuilder tileBuilder_;
  bool tileParsed_ = false;

  UI_DECLARE_EVENT_TABLE(CMainWnd)
};

class CDlgAccount : public DirectUICore::CAppWindow {
 public:
  CDlgAccount(CMainLogic* logic, int accountIndex);

 protected:
  using DirectUICore::CAppWindow::OnClose;
  LPCWSTR GetWindowClassName() const override { return L"CDlgAccount"; }
  void Init() override;

 private:
  bool ValidateFields();
  void OnCancel(DirectUICore::TNotifyUI& msg);
  void OnSave(DirectUICore::TNotifyUI& msg);
  void OnSetFocus(DirectUICore::TNotifyUI& msg);
  void OnKillFocus(DirectUICore::TNotifyUI& msg);
  void OnTextChanged(DirectUICore::TNotifyUI& msg);
  std::wstring FieldText(const wchar_t* name) const;

  CMainLogic* logic_;
  int accountIndex_;
  // Holds the record's password while the mask is shown; emptied as soon as the user changes the
  // password field.
  std::string storedPassword_;
  // True from Init, for a stored account, until the first edit of the password; OnSave chooses its
  // source by it.
  bool showingStored_ = false;

  UI_DECLARE_EVENT_TABLE(CDlgAccount)
};

class CDlgMessage : public DirectUICore::CAppWindow {
 public:
  CDlgMessage(int type, std::wstring title, std::wstring first, std::wstring second);

 protected:
  using DirectUICore::CAppWindow::OnClose;
  LPCWSTR GetWindowClassName() const override { return L"CDlgMessage"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;

 private:
  void OnSaveClick(DirectUICore::TNotifyUI& msg);
  // 2 asks about a deletion; other values give the plain look with a save button.
  int type_;
  std::wstring title_, first_, second_;

  UI_DECLARE_EVENT_TABLE(CDlgMessage)
};

// Returns 1 after a save and after a cancel; only a dialog that failed to open, or one closed from
// outside, gives another value.
int ShowAccountDialog(CMainLogic* logic, int accountIndex, HWND owner);
int ShowMessageDialog(HWND owner, int type, const std::wstring& title, const std::wstring& first,
                      const std::wstring& second);
