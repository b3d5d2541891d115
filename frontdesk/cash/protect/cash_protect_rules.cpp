/*
 * Pure calculations behind the page: values come in as arguments and leave as results, and no
 * state is kept between calls. Calendar arithmetic goes through a serial day number, so month ends
 * and leap years need no special cases. The query helpers turn masks, stores, tags and page
 * numbers into bounded text or numbers, and the display helpers map kinds, options and shares to
 * places on screen. Texts with a size limit drop whole items or characters instead of splitting
 * them.
 */
#include "cash/protect/cash_protect_rules.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include <vexor/base/text.h>

#include "cash/overlay/cash_pic_ui.h"
#include "base/helpers/local_date.h"

namespace cash_protect {

namespace {

constexpr size_t kCashProtectKindTextLimit = 63;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t CashProtectDayNumber(const CalendarDay& d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at its very end.
  const int64_t y = d.month <= 2 ? d.year - 1 : d.year;
  // Rounds down for negative years too, which keeps yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.month + 9) % 12;
  // The fraction gives the days before each month counted from March: 0, 31, 61, 92 and so on.
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make 400 years; 719468 is the count from 1 March of year 0 to 1970-01-01, which
  // therefore comes out as 0.
  return era * 146097 + doe - 719468;
}

// Exact inverse of CashProtectDayNumber; the two must keep the same March-based year and the same
// offset.
CalendarDay CashProtectDayFromNumber(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of the
  // 400 years alone: for doe 146096 it keeps the result at 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// Text made of blanks alone becomes empty; blanks inside the text stay.
std::u16string CashProtectTrimmed(const std::u16string& text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

uint32_t KindBit(int code) {
  // Also keeps the shift below 32, beyond which it would be undefined.
  if (code < 1 || code > 32) return 0;
  return uint32_t{1} << (code - 1);
}

// Repeated codes merge into one bit and codes without a bit add nothing, though they still use up
// one of the 32 places.
uint32_t ListedKindsMask(const std::vector<int>& codes) {
  uint32_t mask = 0;
  const size_t boxed = std::min<size_t>(codes.size(), 32);
  for (size_t k = 0; k < boxed; ++k) mask |= KindBit(codes[k]);
  return mask;
}

int CountKinds(uint32_t mask) { return std::popcount(mask); }

std::string KindText(uint32_t mask, uint32_t allMask) {
  if (mask == 0 || mask == allMask) return "0";
  return KindCodesText(mask);
}

std::string KindCodesText(uint32_t mask) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(mask & (uint32_t{1} << bit))) continue;
    const std::string code = std::to_string(bit + 1);
    const size_t grown = text.size() + (text.empty() ? 0 : 1) + code.size();
    // Counts the comma as well. With all 32 bits set the text ends at 24 with 62 characters, as
    // ",25" would make 65.
    if (grown > kCashProtectKindTextLimit) break;
    if (!text.empty()) text += ',';
    text += code;
  }
  return text;
}

// Going through the day number carries over months and years: 2024-02-28 plus 2 is 2024-03-01.
CalendarDay AddDays(const CalendarDay& day, int days) {
  return CashProtectDayFromNumber(CashProtectDayNumber(day) + days);
}

int DaySpan(const CalendarDay& first, const CalendarDay& last) {
  return static_cast<int>(CashProtectDayNumber(last) - CashProtectDayNumber(first));
}

int64_t LocalMidnight(const CalendarDay& day) {
  LocalSystemTime local;
  local.wYear = static_cast<uint16_t>(day.year);
  local.wMonth = static_cast<uint16_t>(day.month);
  local.wDay = static_cast<uint16_t>(day.day);
  return static_cast<int64_t>(LocalTimeToUnixTime(local));
}

CalendarDay LocalDayOf(int64_t unixSeconds) {
  LocalSystemTime local;
  UnixTimeToLocalTime(unixSeconds, &local);
  return {local.wYear, local.wMonth, local.wDay};
}

DateRange DefaultRange(int64_t now) {
  const CalendarDay today = LocalDayOf(now);
  // Six days back, because today is itself the seventh: the 15th gives the 9th to the 15th.
  return {AddDays(today, -6), today};
}

std::string RangeText(const DateRange& range, const std::string& format) {
  // The translated text is never handed to printf: "%d" and "%02d" are
  // filled in order, anything else is copied as written.
  const int values[] = {range.first.year, range.first.month, range.first.day,
                        range.last.year,  range.last.month,  range.last.day};
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const bool plain = format.compare(i, 2, "%d") == 0;
    const bool padded = format.compare(i, 4, "%02d") == 0;
    // Once the six values are used up, a further placeholder is copied as text.
    if ((plain || padded) && next < std::size(values)) {
      std::string number = std::to_string(values[next++]);
      if (padded && number.size() < 2) number.insert(0, "0");
      text += number;
      // The loop's own increment skips the placeholder's last character.
      i += plain ? 1 : 3;
    } else {
      text += format[i];
    }
  }
  return text;
}

std::string StoreIdText(int selectedStore, const std::vector<int>& chosenStores) {
  // A selected store overrides the chosen ones; they are not combined.
  if (selectedStore != 0) return std::to_string(selectedStore);
  std::string text;
  for (int id : chosenStores) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

bool StoresButtonShowsAll(size_t chosenStores, size_t chosenGroups, size_t widgetStores, size_t widgetGroups) {
  if (chosenStores == 0) return true;
  // Groups must exceed the widget's count because DefaultChosenGroups adds one: 3 widget groups
  // give a default choice of 4.
  return chosenStores >= widgetStores && chosenGroups > widgetGroups;
}

std::vector<int> DefaultChosenGroups(const std::vector<int>& widgetGroups) {
  std::vector<int> groups = widgetGroups;
  groups.push_back(2);
  return groups;
}

Paging ApplyPagingDefaults(Paging paging) {
  // Negatives become 0 first so that the defaults below catch them: page -3 ends as 1.
  paging.page = std::max(paging.page, 0);
  paging.pageSize = std::max(paging.pageSize, 0);
  paging.total = std::max(paging.total, 0);
  if (paging.page == 0) paging.page = 1;
  if (paging.pageSize == 0) paging.pageSize = 10;
  if (paging.pageCount < 1) paging.pageCount = 1;
  // Comes last, since it needs a page count already raised to at least 1; page 9 of 4 becomes 4.
  paging.page = std::min(paging.page, paging.pageCount);
  return paging;
}

PagerButtons PagerEnables(int page, int pageCount) {
  PagerButtons buttons;
  buttons.first = buttons.previous = page != 1;
  buttons.next = buttons.last = pageCount != page;
  if (page > 1 && page < pageCount) buttons = {true, true, true, true};
  // Must follow the comparisons: page 1 of 0 pages differs from the count and would otherwise
  // enable next and last.
  if (pageCount <= 0) buttons = {};
  return buttons;
}

int NewPage(PagerAction action, int fieldNumber, int pageCount) {
  switch (action) {
    case PagerAction::kFirst: return 1;
    // Previous and next are not bounded here: field 1 gives 0, which QueryPage raises to 1.
    case PagerAction::kPrevious: return fieldNumber - 1;
    case PagerAction::kNext: return fieldNumber + 1;
    case PagerAction::kLast: return pageCount;
    case PagerAction::kEnter: return std::min(fieldNumber, pageCount);
    case PagerAction::kQuery: return 1;
  }
  return 1;
}

int QueryPage(int fieldNumber) { return std::max(fieldNumber, 1); }

// Typing exactly the placeholder's words counts as leaving the field empty.
bool FieldTextIsSent(const std::u16string& text, const std::u16string& placeholder) {
  const std::u16string trimmed = CashProtectTrimmed(text);
  return !trimmed.empty() && trimmed != CashProtectTrimmed(placeholder);
}

std::string CutUtf8(const std::string& utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  // Looks at the first byte to be dropped: while it continues a character, the cut moves back to
  // that character's start. A one-byte letter followed by a two-byte one, cut to 2, keeps 1 byte.
  size_t keep = maxBytes;
  while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
  return utf8.substr(0, keep);
}

// Never returns an empty list: an empty title gives one empty line, and "a;b;" gives "a", "b" and
// "".
std::vector<std::string> TitleLines(const std::string& title) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t cut = title.find(';'); cut != std::string::npos; cut = title.find(';', begin)) {
    lines.push_back(title.substr(begin, cut - begin));
    begin = cut + 1;
  }
  lines.push_back(title.substr(begin));
  return lines;
}

int FirstLineEnd(const std::string& title) {
  // Starts at 1 so that 0 can mean none; a ";" in first place is passed over.
  const size_t cut = title.find(';', 1);
  return cut == std::string::npos ? 0 : static_cast<int>(cut);
}

int ClampedTradeCount(int count) { return std::clamp(count, 0, 1 + kCashSubTrades); }

// The base of 330 already holds one line: 3 trades and 1 extra line give 402.
int PopupHeight(int unusualTrades, int extraLines) { return 330 + (unusualTrades + extraLines) * 24 - 24; }

std::string VerdictText(const std::vector<std::pair<std::string, int>>& verdicts) {
  std::string text;
  for (const auto& [id, verdict] : verdicts) {
    if (!text.empty()) text += ',';
    text += id + "_" + std::to_string(verdict);
  }
  return text;
}

std::string ExceptPictureName(const std::string& tradeId, int kind) {
  return CCashPicUI::PictureFileName(tradeId + "_" + std::to_string(kind));
}

std::string HouseKindText(HouseState state, uint32_t mask) {
  switch (state) {
    case HouseState::kNormal:
      return "0";
    case HouseState::kExcept:
      // KindText would turn a full mask into "0", which here means normal trades. An empty mask
      // gives the same empty text as all trades.
      return KindCodesText(mask);
    case HouseState::kAll:
      break;
  }
  return "";
}

HouseTags HouseTagQuery(const bool (&checked)[kHouseTagCount]) {
  // Boxes 0, 1, 3 and 4 name trade types; box 2 is the coupon flag.
  static constexpr const char* kTypes[kHouseTagCount] = {"2,4", "3", nullptr, "5", "6"};
  HouseTags tags;
  tags.coupon = checked[2];
  for (int box = 0; box < kHouseTagCount; ++box) {
    if (!checked[box] || !kTypes[box]) continue;
    const std::string types = kTypes[box];
    // All four type texts together make "2,4,3,5,6", 9 characters, so the present table stays well
    // within the limit.
    if (tags.tradeTypes.size() + (tags.tradeTypes.empty() ? 0 : 1) + types.size() > kHouseTradeTypeLimit) break;
    if (!tags.tradeTypes.empty()) tags.tradeTypes += ',';
    tags.tradeTypes += types;
  }
  return tags;
}

int HouseColumnOfOption(int option) {
  // The last two options are crossed: option 7 switches column 10 and option 8 column 9.
  static constexpr int kColumns[kCashCheckOptions] = {0, 1, 2, 5, 6, 7, 8, 10, 9};
  return option >= 0 && option < kCashCheckOptions ? kColumns[option] : -1;
}

// Searches the option table itself, so both directions stay in step when it changes.
int HouseOptionOfColumn(int column) {
  for (int option = 0; option < kCashCheckOptions; ++option)
    if (HouseColumnOfOption(option) == column) return option;
  return -1;
}

ChooserPlace HouseChooserPlace(int buttonLeft, int buttonBottom, int rightLimit) {
  // Both edges move by the overflow, keeping the width: left 700 with limit 780 overflows by 30
  // and opens from 640 to 780.
  const int overflow = std::max(0, buttonLeft + 110 - rightLimit);
  return ChooserPlace{buttonLeft - 30 - overflow, buttonBottom + 10, buttonLeft + 110 - overflow, buttonBottom + 380};
}

int ExceptShare(int allTrades, int unusualTrades) {
  if (allTrades <= 0) return 50;
  // Multiplied in 64 bits, as the count times 100 can pass 32 bits; the division drops the
  // fraction, so 1 of 3 is 33.
  const int64_t share = int64_t{std::max(0, unusualTrades)} * 100 / allTrades;
  return static_cast<int>(std::min<int64_t>(share, 100));
}

// Rows follow the order of KindsInShowOrder, so a change to one needs the same change in the
// other.
int LegendRowOfKind(int kind) {
  if (kind >= 1 && kind <= 5) return kind;
  if (kind == 7) return 6;
  if (kind == 6) return 7;
  return 0;
}

std::vector<int> KindsInShowOrder(const std::vector<int>& codes) {
  std::vector<int> shown;
  // Walking the fixed order instead of the input removes duplicates and unknown codes: 6, 7, 7, 9
  // becomes 7, 6.
  for (int kind : {1, 2, 3, 4, 5, 7, 6})
    if (std::find(codes.begin(), codes.end(), kind) != codes.end()) shown.push_back(kind);
  return shown;
}

// Trailing signs and spaces go first, so "12.5 %" and "12.5" both give "12.5%"; an empty rate
// gives a bare "%".
std::wstring PercentText(const std::string& rate) {
  std::string number = rate;
  while (!number.empty() && (number.back() == '%' || number.back() == ' ')) number.pop_back();
  return vexbase::Utf8ToWide(number) + L"%";
}

}  // namespace cash_protect
