#pragma once
// Conversions between the client's wide texts and the 8-bit texts of the
// business layer (UTF-8; the "ANSI code page" is UTF-8 on this system), the
// data folder and the client's version text. Stateless but for the cached
// version text; callable from any thread.
#include <string>

std::wstring Utf8ToCString(const char* utf8);
// UTF-8 of `text` into a fixed buffer, always terminated; a text that does
// not fit is cut at a character boundary (never inside a character). A null
// buffer or a size below 1 writes nothing.
void CStringToUtf8(const std::wstring& text, char* dst, int dstSize);
void CStringToUtf8String(const std::wstring& text, std::string& out);
void CStringToAnsi(const std::wstring& text, char* dst, int dstSize);
void CStringToAnsiString(const std::wstring& text, std::string& out);
// As CStringToUtf8; returns `text`, or null when it had to be cut. With a
// null text or buffer it writes nothing and returns `text`.
const wchar_t* WideToUtf8Buf(const wchar_t* text, char* dst, int dstSize);
bool IsDirectory(const std::wstring& path);
// The data folder with its trailing '/', cut to size - 1 characters.
bool GetAppDataPath(int size, wchar_t* out);
const char* GetClientVersion();
