/*
 * Names snapshot files, measures and selects picture files, splits stored picture addresses and
 * opens videos. Wide paths are turned into UTF-8 before they reach the file system. The import
 * choice relies on PictureFileSize, whose -1 means the file is skipped, and a video reaches the
 * shell only after its address passed the scheme test.
 */
#include "inspection/online_check/online_check_pictures.h"

#include <vexor/base/text.h>
#include <vexor/shell/shell.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace inspection {

std::wstring SnapshotFileName(int userId, int64_t seconds) {
  char name[64];
  std::snprintf(name, sizeof(name), "pc_%d_%d.jpg", userId, static_cast<int>(seconds));
  return vexbase::Utf8ToWide(name);
}

std::wstring FreeSnapshotPath(const std::wstring& folder, int userId, int64_t seconds) {
  std::wstring path = folder + SnapshotFileName(userId, seconds);
  std::error_code error;
  // With an error code, exists answers false on a failed lookup instead of throwing, so the loop
  // ends with the current name.
  for (int n = 1; std::filesystem::exists(vexbase::WideToUtf8(path), error); ++n) {
    char name[80];
    std::snprintf(name, sizeof(name), "pc_%d_%d_%d.jpg", userId, static_cast<int>(seconds), n);
    path = folder + vexbase::Utf8ToWide(name);
  }
  return path;
}

int64_t PictureFileSize(const std::wstring& path) {
  std::error_code error;
  const std::filesystem::path file(vexbase::WideToUtf8(path));
  if (!std::filesystem::is_regular_file(file, error)) return -1;
  const auto size = std::filesystem::file_size(file, error);
  // The file may vanish after the test above; the error code turns that into -1 too.
  return error ? -1 : static_cast<int64_t>(size);
}

std::vector<ImportedPicture> ChooseImportedPictures(const std::vector<std::wstring>& chosen, int count,
                                                    std::vector<std::wstring>* refused) {
  std::vector<ImportedPicture> added;
  for (const std::wstring& path : chosen) {
    const int64_t size = PictureFileSize(path);
    if (size < 0) continue;
    const bool slotLeft = count < kPictureSlots;
    // A file of the wrong size still uses up a slot: with 5 pictures held, a 100-byte file takes
    // the sixth and a good file after it is refused.
    if (slotLeft) ++count;
    if (slotLeft && size >= kMinPictureBytes && size <= kMaxImportBytes) {
      added.push_back({path, size});
    } else if (refused) {
      refused->push_back(path);
    }
  }
  return added;
}

std::vector<std::string> StandardPictureAddresses(const std::wstring& userData, const uint64_t (&lengths)[3]) {
  std::vector<std::string> addresses;
  size_t position = 0;
  for (uint64_t length : lengths) {
    // A zero length adds no entry: lengths 4, 0, 3 over "abcdefg" give "abcd" and "efg".
    if (length == 0) continue;
    const std::wstring part = position < userData.size() ? userData.substr(position, length) : std::wstring();
    position += part.size();
    char field[512];
    vexbase::CopyToField(vexbase::WideToUtf8(part), field, sizeof(field));
    addresses.emplace_back(field);
  }
  return addresses;
}

bool IsOpenableVideoAddress(const std::wstring& address) {
  // The shell takes lower-case schemes only.
  const std::string text = vexbase::WideToUtf8(address);
  const auto startsWith = [&](const char* scheme) { return text.rfind(scheme, 0) == 0; };
  // The length tests require at least one character after the scheme.
  return (startsWith("http://") && text.size() > 7) || (startsWith("https://") && text.size() > 8);
}

bool OpenCheckVideo(const std::wstring& address) {
  if (!IsOpenableVideoAddress(address)) return false;
  return vexshell::OpenUrl(vexbase::WideToUtf8(address));
}

}  // namespace inspection
