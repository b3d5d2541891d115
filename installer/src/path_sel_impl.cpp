/*
 * Checks the folder for the installation and shows the space beside it. The folder usually does
 * not exist yet, so both the write check and the free space are taken from its nearest existing
 * ancestor. Typing and browsing lead to UpdateSpaceInfo, which sets the space line and
 * m_nCheckCode together; CheckPath then adds the check of the path itself. m_strPath follows the
 * edit box.
 */
#include "path_sel_impl.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/shell/shell.h>

#include <cmath>

#include "installer_lang.h"
#include "process_logic.h"

namespace {

constexpr size_t kMaxFolderChars = 4095;

// The folder itself when it exists, else its nearest existing ancestor.
std::string NearestExistingFolder(std::string path) {
  // "/opt/vexor/" without such a folder is cut to "/opt": the search for the slash starts before
  // the last character, so a trailing slash is not taken as a step. The root keeps its slash. If
  // what exists is a file, the result is empty, as nothing can be created below it.
  while (!path.empty()) {
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? path : std::string();
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash == std::string::npos) return {};
    path.resize(slash == 0 ? 1 : slash);
  }
  return {};
}

}  // namespace

bool IsUsableInstallFolder(const std::wstring& folder) {
  if (folder.empty() || folder.front() != L'/' || folder.size() > kMaxFolderChars) return false;
  std::wstring part;
  for (size_t i = 1; i <= folder.size(); ++i) {
    // One step past the end a slash is supplied, so the last part is checked like the others:
    // "/opt/.." is refused although no slash follows the dots.
    const wchar_t c = i < folder.size() ? folder[i] : L'/';
    if (c < 0x20 || c == 0x7F) return false;
    if (c != L'/') {
      part += c;
      continue;
    }
    if (part == L"." || part == L"..") return false;
    part.clear();
  }
  const std::string existing = NearestExistingFolder(vexbase::WideToUtf8(folder));
  // Creating an entry in a folder takes both write and search permission on it.
  return !existing.empty() && ::access(existing.c_str(), W_OK | X_OK) == 0;
}

unsigned long long FreeBytesFor(const std::wstring& folder) {
  const std::string existing = folder.empty() || folder.front() != L'/'
                                   ? std::string()
                                   : NearestExistingFolder(vexbase::WideToUtf8(folder));
  struct statvfs info{};
  if (existing.empty() || ::statvfs(existing.c_str(), &info) != 0) return 0;
  // f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize. The cast
  // makes the product 64 bits wide.
  return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
}

UI_BEGIN_EVENT_TABLE(CPathSelImpl, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"BtnSelPath", OnBrowse)
UI_ON_NOTIFY(L"textchanged", L"PathEdit", OnPathChanged)
UI_END_EVENT_TABLE()

CPathSelImpl::CPathSelImpl() {
  CProcessLogic::GetInstance()->ReadSetupString(&productName_, L"SetupInfo", L"ProductENName");
  m_strPath = DefaultInstallFolder();
}

void CPathSelImpl::Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) {
  pm_ = pm;
  hwnd_ = hwnd;
  page_ = page;
  installLoc_ = pm->FindControl(L"InstallLoc");
  if (installLoc_) installLoc_->SetText(InstallerText(L"安装位置", L"Install Location"));
  installSpace_ = pm->FindControl(L"InstallSpace");
  pathEdit_ = pm->FindControl(L"PathEdit");
  selPath_ = pm->FindControl(L"BtnSelPath");
  if (selPath_) selPath_->SetToolTip(InstallerText(L"浏览", L"Browser"));
  ShowPath(m_strPath);
}

void CPathSelImpl::ShowPath(const std::wstring& path) {
  if (pathEdit_) pathEdit_->SetText(path);
  UpdateSpaceInfo(path);
  if (installSpace_) installSpace_->SetText(m_strSpaceText);
}

void CPathSelImpl::UpdateSpaceInfo(const std::wstring& folder) {
  const unsigned long long freeBytes = FreeBytesFor(folder);
  // 3 GiB free is 3072 here and is shown as 3.00 G. Up to 1024 the value is worked out again from
  // KiB to keep its fraction, so 1536 KiB is shown as 1.50 M.
  const float freeMegabytes = static_cast<float>(freeBytes >> 20);
  const bool gigabytes = freeMegabytes > 1024.0f;
  const float shown = gigabytes ? freeMegabytes / 1024.0f : static_cast<float>(freeBytes >> 10) / 1024.0f;
  int needed = -1;
  CProcessLogic::GetInstance()->ReadSetupInt(L"SetupInfo", L"SpaceNeed", &needed);
  // FreeBytesFor gives 0 for an unknown file system as well as a full one; both clear the line and
  // set code 1.
  if (std::fabs(shown) < 1e-6f) {
    m_strSpaceText.clear();
    m_nCheckCode = 1;
    return;
  }
  const wchar_t* format =
      gigabytes ? InstallerText(L"所需空间：%d.00 M  剩余空间：%.2f G", L"The required space:%d.00M the rest space:%.2f G")
                : InstallerText(L"所需空间：%d.00 M  剩余空间：%.2f M", L"The required space:%d.00M the rest space:%.2f M");
  m_strSpaceText = FormatInstallerText(format, needed, static_cast<double>(shown));
  // With 200 M free and a SpaceNeed of 300 the code is 2; with exactly 300 free it is 0.
  m_nCheckCode = !gigabytes && static_cast<float>(static_cast<uint32_t>(needed)) > shown ? 2 : 0;
}

void CPathSelImpl::CheckPath() {
  m_strPath = pathEdit_ ? pathEdit_->GetText() : m_strPath;
  // Can only raise the code to 1. For a usable folder the result of the last UpdateSpaceInfo
  // stands.
  if (!IsUsableInstallFolder(m_strPath)) m_nCheckCode = 1;
}

std::wstring CPathSelImpl::GetSelectedPath() {
  std::wstring path = pathEdit_ ? pathEdit_->GetText() : m_strPath;
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  // The result ends in exactly one slash, so "/opt/vexor//" becomes "/opt/vexor/" and file names
  // can be appended directly.
  if (path != L"/") path += L'/';
  m_strPath = path;
  return path;
}

void CPathSelImpl::OnBrowse(DirectUICore::TNotifyUI&) {
  const auto chosen = vexshell::BrowseForFolder(
      vexbase::WideToUtf8(InstallerText(L"选择安装的路径", L"Select installation path")), vexbase::WideToUtf8(m_strPath));
  if (!chosen || chosen->empty()) return;
  std::wstring path = vexbase::Utf8ToWide(*chosen);
  if (path.back() != L'/') path += L'/';
  // Gives the product a folder of its own: "/home/u/apps" becomes "/home/u/apps/vexor/". A path
  // that already holds the product's name anywhere is left alone, so browsing to an earlier
  // installation does not nest a second one.
  if (path.find(productName_.empty() ? L"Vexor" : productName_) == std::wstring::npos &&
      path.find(L"Vexor") == std::wstring::npos && path.find(L"vexor") == std::wstring::npos) {
    path += L"vexor/";
  }
  // A folder too long for the file system stays as it was.
  if (path.size() > kMaxFolderChars) return;
  m_strPath = path;
  ShowPath(path);
  if (page_) page_->Invalidate();
}

void CPathSelImpl::OnPathChanged(DirectUICore::TNotifyUI&) {
  m_strPath = pathEdit_ ? pathEdit_->GetText() : m_strPath;
  UpdateSpaceInfo(m_strPath);
  if (installSpace_) installSpace_->SetText(m_strSpaceText);
}
