#pragma once
// The wizard's install-path page: the folder typed or browsed, the space
// the product needs beside the free space where the folder would be.
//
// On this platform the folder must be an absolute path without "." or ".."
// steps, without control characters, whose nearest existing ancestor is a
// folder the user may write; the free space is that of the file system
// holding it (statvfs).
#include <vexor/directui/notify_impl.h>
#include <vexor/directui/paint_manager.h>

#include <string>

namespace DirectUICore {
class CControlUI;
class CEditUI;
}

class CPathSelImpl : public DirectUICore::CNotifyUIImpl {
 public:
  CPathSelImpl();
  virtual void Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page);

  // 0 the folder can be used, 1 it is not valid (or its free space is
  // unknown), 2 its file system has less free space than the product needs.
  void CheckPath();
  std::wstring GetSelectedPath();
  void UpdateSpaceInfo(const std::wstring& folder);
  // Puts `path` into the edit box with the space line of its own disk.
  void ShowPath(const std::wstring& path);

  std::wstring m_strPath;
  int m_bTakenEarlierPath = 0;
  int m_nCheckCode = 0;
  std::wstring m_strSpaceText;

 private:
  void OnBrowse(DirectUICore::TNotifyUI& msg);
  void OnPathChanged(DirectUICore::TNotifyUI& msg);

  DirectUICore::CPaintManagerUI* pm_ = nullptr;
  HWND hwnd_ = nullptr;
  DirectUICore::CControlUI* page_ = nullptr;
  DirectUICore::CControlUI* installLoc_ = nullptr;
  DirectUICore::CControlUI* installSpace_ = nullptr;
  DirectUICore::CControlUI* pathEdit_ = nullptr;
  DirectUICore::CControlUI* selPath_ = nullptr;
  std::wstring productName_;

  UI_DECLARE_EVENT_TABLE(CPathSelImpl)
};

// True when `folder` may hold the installation (rules above).
bool IsUsableInstallFolder(const std::wstring& folder);
// Free bytes for the user where `folder` would be; 0 when unknown.
unsigned long long FreeBytesFor(const std::wstring& folder);
