// Splitting a command line into arguments by the customary rules: blanks
// separate, double quotes group, 2n backslashes before a quote are n
// backslashes and the quote counts, 2n+1 give n backslashes and a literal
// quote, and "" inside quotes is a literal quote.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexor/win32/win_system.h"

namespace vexwin32 {

std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  std::vector<std::wstring> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
      if (line[i] == L'\\') {
        size_t slashes = 0;
        while (i < n && line[i] == L'\\') {
          ++slashes;
          ++i;
        }
        if (i < n && line[i] == L'"') {
          arg.append(slashes / 2, L'\\');
          if (slashes % 2) {
            arg.push_back(L'"');
            ++i;
          }
        } else {
          arg.append(slashes, L'\\');
        }
      } else if (line[i] == L'"') {
        if (quoted && i + 1 < n && line[i + 1] == L'"') {
          arg.push_back(L'"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(line[i++]);
      }
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace vexwin32

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argCount) {
  if (!argCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto args = vexwin32::SplitCommandLine(commandLine ? commandLine : L"");
  size_t chars = 0;
  for (const auto& arg : args) chars += arg.size() + 1;
  const size_t pointerBytes = (args.size() + 1) * sizeof(LPWSTR);
  auto* block = static_cast<char*>(malloc(pointerBytes + chars * sizeof(wchar_t)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto** argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<wchar_t*>(block + pointerBytes);
  for (size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    wmemcpy(text, args[i].c_str(), args[i].size() + 1);
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *argCount = static_cast<int>(args.size());
  return argv;
}

void* LocalFree(void* memory) {
  free(memory);
  return nullptr;
}
