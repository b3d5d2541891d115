/*
 * Reads rights and company kind from the login module, where a missing login means no right and
 * kind 0, and fills names into language texts.
 */
#include "devices/device_list_support.h"

#include <hublet/hublet.h>

#include "ui/lang_text.h"

bool DeviceListUserHasRight(int right) {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right) != 0;
}

int DeviceListCompanyKind() {
  HubletLogin* login = GetLoginPtr();
  return login ? login->GetCompanyKind() : 0;
}

std::wstring LangTextWithName(const char* key, const std::wstring& name) {
  std::wstring text = LangText(key);
  // Replaces the first "%s"; a text without one comes back unchanged.
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, name);
  return text;
}
