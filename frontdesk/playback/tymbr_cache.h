#pragma once
// The listening-audio store of the playback page: per device serial, the
// listening clips the timelines matched to recorded video (memory only), and
// per camera the audio device the user last listened with, kept in
// tymbr.db in the user folder:
//   0        64 bytes  UTF-16LE "Tymbr Version 3.0", NUL-padded
//   64+256i  128 bytes camera serial, 8-bit, NUL-terminated and -padded
//   +128     128 bytes audio device serial, the same form
// Records in ascending byte order of the camera serial, no count; the file
// ends after the last record. Little-endian.
//
// The table belongs to the account whose user folder it was read from: when
// the signed-in account changes (or on ResetTymbrCache at logout) the table
// and the clip lists are dropped and the new account's file is read.
#include <apigate/tymbr_api.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TymbrCache {
 public:
  TymbrCache();

  // Sets the camera's audio device (replacing an earlier one) and saves.
  void SetAudioDevice(const std::string& cameraSerial, const std::string& audioSerial);
  // Empty when the camera has none.
  std::string GetAudioDevice(const std::string& cameraSerial);

  // Merges clips into the device's list: a clip with the id of a stored one
  // that overlaps or adjoins it (one second apart) widens it, any other is
  // added and the list is re-sorted by start.
  void MergeAudio(const std::string& deviceSerial, const std::vector<SdkTymbrAudioItem>& clips);
  // Replaces `out` with the device's list; the count.
  int GetAudio(const std::string& deviceSerial, std::vector<SdkTymbrAudioItem>& out);
  // Replaces `out` with the clips that overlap [from, to) by more than a
  // point, in list order; the count.
  int GetAudioInRange(const std::string& deviceSerial, std::vector<SdkTymbrAudioItem>& out, uint32_t from,
                      uint32_t to);
  // One device's list emptied (it stays, empty), or with an empty serial
  // every list removed.
  void ClearAudio(const std::string& deviceSerial);

  // Reads the user folder's file (once per account); a short or foreign
  // header deletes it, a cut-off last record is ignored.
  void Load();
  // Writes the whole table to a temporary file and renames it over
  // tymbr.db, so a failed write never leaves a half file behind.
  void Save();
  // Forgets the table, the lists and the account they belong to.
  void Reset();

  bool written() const { return written_; }

 private:
  // Drops what another account left and loads the current account's file.
  void FollowSignedInUser();

  std::wstring folder_;
  bool loaded_ = false;
  bool written_ = false;
  std::map<std::string, std::string> table_;
  std::mutex audioLock_;
  std::map<std::string, std::vector<SdkTymbrAudioItem>> audio_;
};

// The process-wide store, created and loaded on the first call (GUI thread).
TymbrCache& GetTymbrCache();
// Called on logout: the next account never sees this one's bindings.
void ResetTymbrCache();
