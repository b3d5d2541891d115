#pragma once
// The signed-in user's unfinished online checks, loaded from "check.data"
// in the user folder. The store only reads the file; a damaged file is
// renamed aside (never deleted), and the drafts read completely before
// the damage stay loaded.
//
// File: a 64-byte header (UTF-16LE "Check Version 1.4", NUL-padded), a
// uint32 draft count, then per draft its record (824 bytes under that
// header, 816 under any other), a uint32 item count and 2856-byte item
// records. Little-endian throughout.
#include <string>
#include <vector>

#include "inspection/online_check/check_draft.h"

namespace inspection {

// What the app centre's inspection page is told about drafts.
class IChecklnterface {
 public:
  virtual ~IChecklnterface() = default;
  virtual void OnDraftAdded(CheckDraft draft) = 0;
  virtual void OnDraftChanged(CheckDraft draft) = 0;
  virtual void OnDraftRemoved(CheckDraft draft) = 0;
};

class CheckDraftStore {
 public:
  static constexpr size_t kHeaderBytes = 64;
  static constexpr size_t kDraftBytes = 824;
  static constexpr size_t kEarlierDraftBytes = 816;
  static constexpr size_t kItemBytes = 2856;
  static constexpr const char16_t* kVersionText = u"Check Version 1.4";
  static constexpr const char* kDamagedSuffix = ".damaged";

  // The one store of the process.
  static CheckDraftStore& Get();

  // Appends the drafts of the user's file that the store does not hold
  // yet (by creation time). Tells the listener nothing.
  void Load();
  // The same from a given file (the user's file is FilePath()).
  void LoadFile(const std::string& path);
  static std::string FilePath();

  void SetListener(IChecklnterface* listener) { listener_ = listener; }
  IChecklnterface* Listener() const { return listener_; }
  const std::vector<CheckDraft>& Drafts() const { return drafts; }

 private:
  bool Holds(int64_t createdTime) const;

  IChecklnterface* listener_ = nullptr;
  std::vector<CheckDraft> drafts;
};

}  // namespace inspection
