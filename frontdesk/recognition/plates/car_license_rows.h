#pragma once
// The rows of the plate lists: one plate record with its pass and leave
// times, stay, place, confidence, tags and picture, and the texts they are
// made of. The row buttons carry the row's index. GUI thread only.
#include <apigate/car_license_api.h>

#include <string>
#include <vector>

namespace DirectUICore {
class CControlUI;
class CDialogBuilder;
class CListUI;
class CPaintManagerUI;
class IDialogBuilderCallback;
}  // namespace DirectUICore

namespace carlicense {

inline constexpr const wchar_t* kCarRowLayout = L"Car_License/WIDGET_CARLICENSE_ITEM.xml";
inline constexpr const wchar_t* kCarArriveRowLayout = L"Car_License/WIDGET_CARARRIVE_ITEM.xml";

// The plate page's rows, or the arrivals dialog's (no plate, no tags, a
// plain arrival count, a 110-pixel picture).
enum class CarRowKind { kPlateList, kArrivals };

// A record's UTF-8 field as shown.
std::wstring RecordText(const char* text, size_t size);
template <size_t N>
std::wstring RecordText(const char (&text)[N]) {
  return RecordText(text, N);
}
// "<key text>-<name>", the none-name text for an empty name.
std::wstring PlaceText(const char* key, const std::wstring& name);
// The leave time, or the unknown text for "0000-00-00 00:00:00".
std::wstring LeaveTimeText(const std::string& leaveTime);
// The stay in minutes with two decimals in the STRING_MINUTE_FORMAT text.
std::wstring StayText(int seconds);
// "<f 0>first<n>second</f>" of the names, each escaped so that a name is
// shown as written; the none text without names.
std::wstring TagMarkup(const std::vector<std::string>& names);
// The names joined by ", "; the none text without names.
std::wstring TagTooltip(const std::vector<std::string>& names);
// The record's picture file in the plate-picture folder: its id made one
// safe file name.
std::string PictureFile(const std::string& folder, const SdkCheliuRecordInfo& record);

// Builds one row from `builder` (the layout read on the first row) for
// `record` and its bound tags and appends it to `list`; null when the row
// could not be built.
DirectUICore::CControlUI* AddCarRow(DirectUICore::CListUI* list, DirectUICore::CDialogBuilder& builder, bool& built,
                                    DirectUICore::IDialogBuilderCallback* callback, const SdkCheliuRecordInfo& record,
                                    const std::vector<SdkCheliuTagInfo>& tags, int index,
                                    CarRowKind kind = CarRowKind::kPlateList);

}  // namespace carlicense
