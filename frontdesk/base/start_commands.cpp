/*
 * Turns start-up text into login data: ParseKefuCommand reads a command of named markers,
 * ParseHandOverLogin a comma-separated text whose password comes from a callback. Both cut the
 * fields out of the raw text first and percent-decode them afterwards, so an encoded separator
 * cannot split a field. Decoded texts then go through CopyToField, bounded by the size of the
 * login field. ReadPasswordFromStdin stands apart and takes one line from standard input.
 */
#include "base/start_commands.h"

#include <corekit/url_code.h>
#include <unistd.h>
#include <vexor/base/text.h>

#include <cstdlib>
#include <cwchar>

namespace {

// Counted in UTF-8 bytes, so a character outside ASCII uses up two or more.
constexpr size_t kMaxCommandBytes = 2047;

size_t FindField(const std::wstring& text, const wchar_t* marker) { return text.find(marker); }

std::wstring Between(const std::wstring& text, size_t start, size_t end) {
  // Markers in the wrong order give an empty field; without this test end - start would wrap round
  // and substr would return the rest of the command.
  if (start == std::wstring::npos || end == std::wstring::npos || end < start) return std::wstring();
  return text.substr(start, end - start);
}

std::string DecodedField(const std::wstring& raw) {
  return lUrlCode::UrlDecode(vexbase::WideToUtf8(raw));
}

// Text that does not start with a number gives 0.
int DecimalOf(const std::string& text) { return std::atoi(text.c_str()); }

// The last field runs to the end, without a trailing '/' when the whole
// command ends with one.
std::wstring TailField(const std::wstring& command, size_t start) {
  // The start may equal the length, giving an empty tail, but substr throws beyond it; callers
  // pass the position just after a marker they found.
  std::wstring tail = command.substr(start);
  if (!command.empty() && command.back() == L'/' && !tail.empty()) tail.pop_back();
  return tail;
}

// An unknown name leaves the page's defaults as they are.
void SubPageOf(const std::string& text, KefuPageRequest* page) {
  if (text == "event_center") {
    page->subpage = 401;
  } else if (text == "mine_exam") {
    page->subpage = 402;
    page->item = 4021;
  } else if (text == "report_exam") {
    page->subpage = 402;
    page->item = 4022;
  } else if (text == "audit_exam") {
    page->subpage = 402;
    page->item = 4023;
  }
}

}  // namespace

std::optional<KefuCommand> ParseKefuCommand(const std::wstring& whole) {
  std::wstring command = whole;
  if (vexbase::WideToUtf8(command).size() > kMaxCommandBytes) return std::nullopt;
  const size_t token = FindField(command, L"token:");
  const size_t name = FindField(command, L"&name:");
  const size_t store = FindField(command, L"&store_id:");
  const size_t from = FindField(command, L"&from:");
  // The '&' in the marker keeps this from matching inside "&subpage:".
  const size_t page = FindField(command, L"&page:");
  // The store and the page are optional; these three are not.
  if (token == std::wstring::npos || name == std::wstring::npos || from == std::wstring::npos) return std::nullopt;

  KefuCommand out;
  const auto put = [](const std::wstring& raw, char* field, size_t size) {
    vexbase::CopyToField(DecodedField(raw), field, size);
  };
  // The offsets added to a position are marker lengths: in "token:ab&name:" the token marker is at
  // 0 and the name marker at 8, so characters 6 and 7, "ab", are the token.
  put(Between(command, token + 6, name), out.login.achToken, sizeof(out.login.achToken));
  if (page != std::wstring::npos) {
    put(Between(command, from + 6, page), out.login.achFrom, sizeof(out.login.achFrom));
  } else {
    put(TailField(command, from + 6), out.login.achFrom, sizeof(out.login.achFrom));
  }
  // The store sits between name and from, so its presence decides where the name ends as well as
  // the mode.
  if (store == std::wstring::npos) {
    out.kefuMode = 2;
    put(Between(command, name + 6, from), out.login.achName, sizeof(out.login.achName));
  } else {
    out.kefuMode = 3;
    put(Between(command, name + 6, store), out.login.achName, sizeof(out.login.achName));
    out.login.nStoreId = DecimalOf(DecodedField(Between(command, store + 10, from)));
  }

  const size_t subpage = FindField(command, L"&subpage:");
  const size_t param = FindField(command, L"&param:");
  // The page fields count only as a full set; with one absent the login alone is returned.
  if (page == std::wstring::npos || subpage == std::wstring::npos || param == std::wstring::npos) return out;
  KefuPageRequest request;
  if (DecodedField(Between(command, page + 6, subpage)) == "appcenter") request.page = 4;
  SubPageOf(DecodedField(Between(command, subpage + 9, param)), &request);
  request.param = DecimalOf(DecodedField(TailField(command, param + 7)));
  out.page = request;
  return out;
}

std::string ReadPasswordFromStdin() {
  std::string line;
  char ch = 0;
  // Reading single bytes without a buffer leaves whatever follows the newline in the input. End of
  // input, an error or 1024 bytes end the line too.
  while (line.size() < 1024 && read(STDIN_FILENO, &ch, 1) == 1) {
    if (ch == '\n') break;
    line += ch;
  }
  // Drops the carriage return of a line that ended in CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Accepts "account,-" with an optional ",monitor". In "ana,-,DP-1" the commas are at 3 and 5, so
// the middle field is "-". When the result is false, neither out nor monitor has been changed.
bool ParseHandOverLogin(const std::wstring& text, const PasswordSource& password, SdkLoginParam* out,
                        std::string* monitor) {
  const size_t firstComma = text.find(L',');
  if (firstComma == std::wstring::npos) return false;
  const std::wstring account = text.substr(0, firstComma);
  const size_t secondComma = text.find(L',', firstComma + 1);
  const std::wstring passwordField = secondComma == std::wstring::npos
                                         ? text.substr(firstComma + 1)
                                         : text.substr(firstComma + 1, secondComma - firstComma - 1);
  // The middle field must be a bare "-", so a password written into the text itself is refused.
  if (passwordField != L"-" || !password) return false;
  // The launcher percent-encodes the account and the monitor, so a comma
  // in either stays inside its field.
  if (secondComma != std::wstring::npos && monitor) {
    *monitor = lUrlCode::UrlDecode(vexbase::WideToUtf8(text.substr(secondComma + 1)));
    if (monitor->size() > 255) monitor->resize(255);
  }
  *out = SdkLoginParam{};
  vexbase::CopyToField(lUrlCode::UrlDecode(vexbase::WideToUtf8(account)), out->achUser, sizeof(out->achUser));
  // The callback runs only once the text has been accepted, so a refused text asks for no
  // password.
  vexbase::CopyToField(password(), out->achPwd, sizeof(out->achPwd));
  out->bRememberMe = 1;
  out->bAutoLogin = 0;
  out->bExpMode = 0;
  return true;
}
