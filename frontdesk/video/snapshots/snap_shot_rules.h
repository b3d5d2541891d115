#pragma once
// The rules of the snapshot and event dialog that depend on nothing but
// their inputs: which navigation buttons work, how a typed score is
// checked, how the priority levels read, how a list of names is shown,
// and how an event type is named.
#include <hublet/event_records.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "video/snapshots/event_picture.h"

namespace snapshot_rules {

// The item fields the dialog reads, by their meaning.
inline int32_t NoScoreFlag(const EventTempleItem& item) { return item.nValueType; }
inline float MaximumScore(const EventTempleItem& item) { return item.fScore; }
inline int32_t ScoreValueType(const EventTempleItem& item) { return item.nItemType; }
inline constexpr int32_t kDeductionType = 3;
inline constexpr int32_t kAlwaysScoredType = 2;

struct NavButtons {
  bool previous = false;
  bool next = false;
  bool remove = false;
  bool add = false;
};
// The buttons' states for the filled slots (device id not 0) and the
// current slot.
NavButtons NavButtonStates(const std::array<EventPicture, 3>& slots, int current);
inline bool SlotFilled(const EventPicture& slot) { return slot.nDeviceId != 0; }

// Whether the item shows the score row and what the score box accepts.
bool ShowsScoreRow(const EventTempleItem& item);
std::wstring ScoreCharacters(const EventTempleItem& item);
// The total score label ("%.2f" followed by the points sign), empty when
// the item shows none.
std::wstring TotalScoreText(const EventTempleItem& item);
// The box's text once the user left it holding `typed`: nullopt when the
// item's score is not checked (the text stays as typed), else the
// formatted value or an empty box.
std::optional<std::wstring> CheckedScoreText(const EventTempleItem& item, const std::wstring& typed);
// The box's text while the user is typing `typed`: an empty box once the
// value is outside the item's range, else nullopt (a score is typed one
// key at a time, so "1" on the way to "1.5" stays as it is).
std::optional<std::wstring> TypedScoreText(const EventTempleItem& item, const std::wstring& typed);

// The entries of the priority box: keys of the four default levels, or one
// text per level of the service sorted by level number.
std::vector<std::wstring> LevelEntries(std::vector<EventLevelInfo> levels);

// "name    name    " and its tooltip (cut after the name that reaches 500
// characters, then "...").
std::wstring NamesText(const std::vector<std::wstring>& names);
std::wstring NamesTooltip(const std::wstring& text);

// "grandparent - parent - item" with the empty names left out.
std::wstring EventTypeText(const std::string& grandparent, const std::string& parent, const std::string& item);

// "pc_<user id>_<low 32 bits of the capture time>.jpg"; two pictures of
// one event taken in the same second would share it and the second would
// replace the first in the cloud storage, so a name already given to an
// earlier slot gets "_<slot>" before ".jpg".
std::string UploadName(int32_t userId, int64_t captureTime, int slot, const std::vector<std::string>& taken);

}  // namespace snapshot_rules
