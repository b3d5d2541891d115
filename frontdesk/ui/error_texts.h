#pragma once
// Texts for the web-API result codes and the record-download failure types,
// in the current language.
#include <string>

// The language key of a result code; STRING_ERR_UNKNOWN for codes without one.
const char* ErrorCodeKey(int code);
std::wstring GetErrorCodeText(int code);
// Empty for the types without a text (the caller then names a busy
// resource or an offline device).
std::wstring GetNetErrorText(int type);
