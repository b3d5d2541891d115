#pragma once
// Small helpers the device lists share: the signed-in user's rights and
// company kind from the login module, and a language text with a name in
// its "%s".
#include <string>

// In-store listening bindings and remembered expanded stores.
constexpr int kRightListeningBinds = 133;

bool DeviceListUserHasRight(int right);
int DeviceListCompanyKind();
std::wstring LangTextWithName(const char* key, const std::wstring& name);
