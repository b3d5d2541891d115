#pragma once
// Adding pictures to check items: the snapshot file's name and the wait
// for it (timer 5301 looks every 50 ms, for as long as kSnapshotWaitMs), the
// local import rule, and opening an item's video.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/pictures/snapshot_wait.h"

namespace inspection {

inline constexpr int kPictureSlots = 6;
// A picture file (a snapshot the wait looks at too) is taken from 513 bytes; a local import up to 10485759.
inline constexpr int64_t kMinPictureBytes = 513;
inline constexpr int64_t kMaxImportBytes = 10485759;

// "pc_<user id>_<seconds>.jpg".
std::wstring SnapshotFileName(int userId, int64_t seconds);
// The path in `folder` (ending with a separator) for a new snapshot of
// that second: SnapshotFileName, or, when a file of that name is there
// already (a snapshot taken within the same second), "pc_<user
// id>_<seconds>_<n>.jpg" with the first n from 1 that is free. The wait
// would take the older file at once as the new picture, and the player
// writing over it meanwhile failed its upload.
std::wstring FreeSnapshotPath(const std::wstring& folder, int userId, int64_t seconds);

// The size of a regular file, -1 when it is missing or not a regular file.
int64_t PictureFileSize(const std::wstring& path);

// The files of a local import that are added, in order, to an item that
// holds `count` pictures: existing files count toward the six slots; only
// those within the size window are added. `refused` (when given) receives
// the existing files that are not added: outside the size window, or with
// no slot left.
struct ImportedPicture {
  std::wstring path;
  int64_t size = 0;
};
std::vector<ImportedPicture> ChooseImportedPictures(const std::vector<std::wstring>& chosen, int count,
                                                    std::vector<std::wstring>* refused = nullptr);

// The standard pictures of an item's button: its user data holds up to
// three addresses one after another, `lengths` their lengths in
// characters (the button's second to fourth tags). The addresses as UTF-8
// of at most 511 bytes for the signing request; a length running past the
// text takes what is left.
std::vector<std::string> StandardPictureAddresses(const std::wstring& userData, const uint64_t (&lengths)[3]);

// An item's video is opened only when it is an http or https address
// (through the shell); a local path from the service never is.
bool IsOpenableVideoAddress(const std::wstring& address);
bool OpenCheckVideo(const std::wstring& address);

}  // namespace inspection
