/*
 * Builds the client's paths by appending to the program and data folders, placing each account's
 * files in a folder of its own.
 */
#include "base/helpers/app_paths.h"

#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

std::wstring GetModulePath() { return vexbase::Utf8ToWide(vexbase::ProgramFolder()); }

std::wstring GetDataFolderPath() { return vexbase::Utf8ToWide(vexbase::DataFolder()); }

std::wstring GetLoginIniPath() {
  static std::wstring path;
  if (path.empty()) path = GetDataFolderPath() + L"login.ini";
  return path;
}

std::wstring UserFolderOf(const std::wstring& account) {
  std::wstring folder = GetDataFolderPath() + L"Users/";
  // A caller that removes the returned folder must rule out an empty account first, because this
  // result is the parent of every user's folder.
  if (account.empty()) return folder;
  // An account text comes from the service or the user: it names one
  // folder, never a path.
  return folder + vexbase::Utf8ToWide(vexbase::MakeSafeComponent(vexbase::WideToUtf8(account))) + L"/";
}

std::wstring GetUserDataPath() {
  HubletLogin* login = GetLoginPtr();
  const char* record = login ? login->GetLoginParam() : nullptr;
  if (!record) return UserFolderOf(L"");
  // The size of the user field goes along as the limit for reading the record's text.
  return UserFolderOf(vexbase::Utf8ToWide(vexbase::FieldText(record, sizeof(SdkLoginParam::achUser))));
}

std::wstring GetUserConfigIniPath() { return GetUserDataPath() + L"config.ini"; }
