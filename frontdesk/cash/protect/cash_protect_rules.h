#pragma once
// The rules of the cashier loss-prevention page that need no window: the
// exception-kind bit mask and its query text, the shared date range, the
// store filter, the pager, the hover popup's lines and height, the mark
// dialog's verdict text and the clipboard copy of a cell.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cash_protect {

// Kind code c lives in bit c-1; a code outside 1..32 has no bit (0).
uint32_t KindBit(int code);
// The mask of every kind the service lists: the bits of its first 32 codes
// (its list need not hold the codes 1..n, nor in order).
uint32_t ListedKindsMask(const std::vector<int>& codes);
int CountKinds(uint32_t mask);
// The query's kind text: "0" when the mask is empty or is `allMask`,
// else the codes of the set bits ascending, joined by ",". The text never
// passes 63 characters: codes that do not fit whole are left out.
std::string KindText(uint32_t mask, uint32_t allMask);
// The codes of the set bits ascending, joined by ","; empty for mask 0;
// never longer than 63 characters.
std::string KindCodesText(uint32_t mask);

// A calendar day of the local time zone.
struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDay&) const = default;
};

// The day `days` calendar days after (or before, when negative) `day`.
CalendarDay AddDays(const CalendarDay& day, int days);
// Whole calendar days from `first` to `last`; a daylight-saving change in
// between never makes a day of 23 or 25 hours count short or long.
int DaySpan(const CalendarDay& first, const CalendarDay& last);
// Local midnight of the day as seconds since 1970.
int64_t LocalMidnight(const CalendarDay& day);
CalendarDay LocalDayOf(int64_t unixSeconds);

struct DateRange {
  CalendarDay first;
  CalendarDay last;
};
// Seven days ending with today.
DateRange DefaultRange(int64_t now);
// "%d-%02d-%02d to %d-%02d-%02d" of the two days, from the given format.
std::string RangeText(const DateRange& range, const std::string& format);

// The store id text of a query: the selected store alone when set, else the
// chosen stores joined by ","; empty when neither gives an id.
std::string StoreIdText(int selectedStore, const std::vector<int>& chosenStores);

// The stores button reads "all the stores" when nothing is chosen, or when
// at least every widget store and more groups than the widget groups are
// chosen.
bool StoresButtonShowsAll(size_t chosenStores, size_t chosenGroups, size_t widgetStores, size_t widgetGroups);
// The default group choice: the widget groups followed by the id 2.
std::vector<int> DefaultChosenGroups(const std::vector<int>& widgetGroups);

// The paging of a list answer after the defaults: page 0 -> 1, size 0 -> 10,
// a page count below 1 -> 1; counts out of range are clamped.
struct Paging {
  int page = 0;
  int pageSize = 0;
  int total = 0;
  int pageCount = 0;
};
// A page beyond the page count becomes the last page; negatives become 0.
Paging ApplyPagingDefaults(Paging paging);

struct PagerButtons {
  bool first = false;
  bool previous = false;
  bool next = false;
  bool last = false;
  bool operator==(const PagerButtons&) const = default;
};
PagerButtons PagerEnables(int page, int pageCount);

enum class PagerAction { kFirst, kPrevious, kNext, kLast, kEnter, kQuery };
// The page a pager event asks for, from the page field's number.
int NewPage(PagerAction action, int fieldNumber, int pageCount);
// The page a query sends: the field's number, at least 1.
int QueryPage(int fieldNumber);

// A filter field's text is sent only when it is neither empty nor its
// placeholder (compared trimmed).
bool FieldTextIsSent(const std::u16string& text, const std::u16string& placeholder);
// UTF-8 of the text cut to at most `maxBytes`, never inside a character.
std::string CutUtf8(const std::string& utf8, size_t maxBytes);
// A service rate as the legend shows it: one "%" after the number, whether
// the service wrote one or not.
std::wstring PercentText(const std::string& rate);

// The exception lines of a ";"-separated title; the text after the last
// ";" is the last line, even when empty.
std::vector<std::string> TitleLines(const std::string& title);
// Where the first ";" of a title stands (the tile's second tag), or 0 when
// the title holds none after its first character.
int FirstLineEnd(const std::string& title);
// A trade count of the service within 0..17 (the head and 16 further trades).
int ClampedTradeCount(int count);
// The popup's height: 330 + (flagged trades + extra lines) x 24 - 24.
int PopupHeight(int unusualTrades, int extraLines);

// The mark dialog's answer: "id_verdict" of every kind row joined by ",".
std::string VerdictText(const std::vector<std::pair<std::string, int>>& verdicts);

// The local name of an exception's picture: "<trade id>_<kind>.jpg", safe.
std::string ExceptPictureName(const std::string& tradeId, int kind);

// The cashier tab's state radios and the kind text each sends: nothing for
// all trades, "0" for normal ones, the chosen codes for unusual ones (all
// of them spelled out, unlike the exception tab).
enum class HouseState { kAll, kNormal, kExcept };
std::string HouseKindText(HouseState state, uint32_t mask);

// The five tag boxes: chargeback (types 2 and 4), exchange (3), coupon (the
// flag), stock return (5), cancelled payment (6).
inline constexpr int kHouseTagCount = 5;
inline constexpr size_t kHouseTradeTypeLimit = 31;
struct HouseTags {
  bool coupon = false;
  std::string tradeTypes;  // in box order, joined by ","
};
HouseTags HouseTagQuery(const bool (&checked)[kHouseTagCount]);

// The cashier list's 14 columns; nine of them are optional, each switched
// by a saved option (chooser box k = option k). -1 for a column without an
// option or an option out of range.
inline constexpr int kHouseColumns = 14;
inline constexpr int kCashCheckOptions = 9;
int HouseColumnOfOption(int option);
int HouseOptionOfColumn(int column);

// Where the column chooser opens: below its button, 140 x 370, moved left
// as far as it would pass rightLimit (the cashier view's right edge), so a
// window that ends near the button does not cut the chooser's boxes off.
struct ChooserPlace {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ChooserPlace&) const = default;
};
ChooserPlace HouseChooserPlace(int buttonLeft, int buttonBottom, int rightLimit);

// The analysis tab's share bar: the unusual share of all trades in whole
// percent (50 when there are no trades), kept within 0..100.
int ExceptShare(int allTrades, int unusualTrades);
// The ring legend row (1..7) of a kind: kinds 1 to 5 in their own rows,
// payment (7) in row 6, AI (6) in row 7; 0 for any other code.
int LegendRowOfKind(int kind);
// The kinds 1..7 among the codes, once each, in the order the page lists
// kinds: 1, 2, 3, 4, 5, 7, 6.
std::vector<int> KindsInShowOrder(const std::vector<int>& codes);

}  // namespace cash_protect
