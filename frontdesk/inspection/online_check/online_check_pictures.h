#pragma once
// Adding pictures to check items: the snapshot file's name and the wait
// for it (timer 5301 looks every 50 ms, for as long as kSnapshotWaitMs), the
// local import rule, and opening an item's video.
#include <cstdint>
#include <string>
#include <vector>

namespace inspection {

// The player's worker converts and encodes the frame on a thread of its
// own: about 100 ms on an idle machine, seconds on a loaded one. A wait
// counted in ticks (750 ms) gave up on snapshots the player wrote
// moments later, telling the user it failed and leaving the file behind;
// the wait is counted in time, long enough for a loaded machine.
inline constexpr uint64_t kSnapshotWaitMs = 10000;
inline constexpr int kPictureSlots = 6;
// A picture file is taken from 513 bytes; a local import up to 10485759.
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

// The pending snapshot's wait, on the monotonic clock of vexbase::Clock().
class SnapshotWait {
 public:
  enum class Tick { kIdle, kWaiting, kTake, kGiveUp };
  // False while one is pending ("STRING_CAPTUREING_TIP").
  bool Begin();
  // One tick of timer 5301 with the file's current size (-1 when it does
  // not exist): a file of kMinPictureBytes is taken; none by
  // kSnapshotWaitMs after Begin gives up. kTake and kGiveUp end the wait:
  // stop the timer.
  Tick OnTick(int64_t fileSize);
  bool Pending() const { return pending_; }

 private:
  bool pending_ = false;
  uint64_t startMs_ = 0;
};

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
