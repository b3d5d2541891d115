#include "video/snapshots/snap_shot_rules.h"

#include <vexor/base/text.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "ui/lang_text.h"

namespace snapshot_rules {
namespace {

constexpr size_t kTooltipLimit = 500;
const std::wstring kNameGap = L"    ";

std::wstring TwoDecimalsText(double value) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.2f", value);
  return text;
}

// The priority entry of one service level: "days and hours", "days" or
// "hours" form of the level's key.
std::wstring LevelText(const EventLevelInfo& level) {
  // Per level: the days-and-hours, days and hours forms.
  static const char* const kKeys[4][3] = {
      {"STRING_EVENT_LVA_DAYTIMER", "STRING_EVENT_LVA_DAY", "STRING_EVENT_LVA_TIMER"},
      {"STRING_EVENT_LVB_DAYTIMER", "STRING_EVENT_LVB_DAY", "STRING_EVENT_LVB_TIMER"},
      {"STRING_EVENT_LVC_DAYTIMER", "STRING_EVENT_LVC_DAY", "STRING_EVENT_LVC_TIMER"},
      {"STRING_EVENT_LVD_DAYTIMER", "STRING_EVENT_LVD_DAY", "STRING_EVENT_LVD_TIMER"}};
  if (level.nPriority < 1 || level.nPriority > 4) return std::wstring();
  const int days = level.nSeconds / 86400;
  const int hours = (level.nSeconds % 86400) / 3600;
  const char* const* keys = kKeys[level.nPriority - 1];
  wchar_t text[256];
  if (days != 0 && hours != 0) {
    std::swprintf(text, 256, LangText(keys[0]).c_str(), days, hours);
  } else if (days != 0) {
    std::swprintf(text, 256, LangText(keys[1]).c_str(), days);
  } else {
    std::swprintf(text, 256, LangText(keys[2]).c_str(), hours);
  }
  return text;
}

}  // namespace

NavButtons NavButtonStates(const std::array<EventPicture, 3>& slots, int current) {
  const int filled = static_cast<int>(std::count_if(slots.begin(), slots.end(), SlotFilled));
  NavButtons buttons;
  buttons.remove = filled > 1;
  buttons.add = filled < 3;
  buttons.previous = SlotFilled(slots[(current + 2) % 3]);
  buttons.next = SlotFilled(slots[(current + 1) % 3]);
  return buttons;
}

bool ShowsScoreRow(const EventTempleItem& item) {
  const int32_t type = ScoreValueType(item);
  return NoScoreFlag(item) == 0 || type == kAlwaysScoredType || type == kDeductionType;
}

std::wstring ScoreCharacters(const EventTempleItem& item) {
  return ScoreValueType(item) == kDeductionType ? L"-0123456789." : L"0123456789.";
}

std::wstring TotalScoreText(const EventTempleItem& item) {
  const bool shown = MaximumScore(item) != 0 || NoScoreFlag(item) == 0 || ScoreValueType(item) == kDeductionType;
  if (!shown) return std::wstring();
  return TwoDecimalsText(MaximumScore(item)) + LangText("STRING_SCORE_POINTS");
}

std::optional<std::wstring> CheckedScoreText(const EventTempleItem& item, const std::wstring& typed) {
  const float maximum = MaximumScore(item);
  const bool deduction = ScoreValueType(item) == kDeductionType;
  if (!(maximum > 0.001f) && !deduction) return std::nullopt;
  const double value = std::wcstod(typed.c_str(), nullptr);
  const bool fits = deduction ? (maximum <= value && value <= 0) : value < maximum;
  if (!fits) return std::wstring();
  return TwoDecimalsText(value);
}

std::optional<std::wstring> TypedScoreText(const EventTempleItem& item, const std::wstring& typed) {
  const std::optional<std::wstring> checked = CheckedScoreText(item, typed);
  if (typed.empty() || !checked || !checked->empty()) return std::nullopt;
  return std::wstring();
}

std::vector<std::wstring> LevelEntries(std::vector<EventLevelInfo> levels) {
  if (levels.empty()) {
    return {LangText("STRING_EVENT_LVA_STG"), LangText("STRING_EVENT_LVB_STG"), LangText("STRING_EVENT_LVC_STG"),
            LangText("STRING_EVENT_LVD_STG")};
  }
  std::stable_sort(levels.begin(), levels.end(),
                   [](const EventLevelInfo& a, const EventLevelInfo& b) { return a.nPriority < b.nPriority; });
  std::vector<std::wstring> entries;
  for (const EventLevelInfo& level : levels) entries.push_back(LevelText(level));
  return entries;
}

std::wstring NamesText(const std::vector<std::wstring>& names) {
  std::wstring text;
  for (const std::wstring& name : names) text += name + kNameGap;
  return text;
}

std::wstring NamesTooltip(const std::wstring& text) {
  if (text.size() <= kTooltipLimit) return text;
  const size_t gap = text.find(kNameGap, kTooltipLimit);
  return text.substr(0, gap) + L"...";
}

std::wstring EventTypeText(const std::string& grandparent, const std::string& parent, const std::string& item) {
  std::string text = grandparent;
  if (!parent.empty()) text += " - " + parent;
  if (!item.empty()) text += " - " + item;
  if (text.rfind(" - ", 0) == 0) text.erase(0, 3);
  return vexbase::Utf8ToWide(text);
}

std::string UploadName(int32_t userId, int64_t captureTime, int slot, const std::vector<std::string>& taken) {
  const std::string stem = "pc_" + std::to_string(userId) + "_" + std::to_string(static_cast<int32_t>(captureTime));
  const std::string name = stem + ".jpg";
  if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  return stem + "_" + std::to_string(slot) + ".jpg";
}

}  // namespace snapshot_rules
