/*
 * Turns one plate record into a list row. AddCarRow builds the row from the layout, fills its
 * named controls with the texts made by the helpers above it, tags the buttons with the row's
 * index and appends the row to the list. The caller keeps the builder and its `built` flag between
 * calls, so that the layout is read once and then reused.
 */
#include "recognition/plates/car_license_rows.h"

#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/list.h>

#include <cwchar>
#include <strings.h>

#include "ui/pictures/download_pic_ui.h"
#include "ui/html_escape.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace carlicense {
namespace {

// Puts a value that is already text into a language text by plain replacement, so the language
// text is never run as a format. Placeholders are tried in the listed order and only the first one
// found is replaced: "%.2f min" with "1.50" gives "1.50 min". A text without a placeholder gets
// the value at its end.
std::wstring CarRowFilled(const char* key, const std::wstring& value) {
  std::wstring text = LangText(key);
  for (const wchar_t* placeholder : {L"%d", L"%s", L"%.2f"}) {
    const size_t at = text.find(placeholder);
    if (at != std::wstring::npos) return text.replace(at, std::wcslen(placeholder), value);
  }
  return text + value;
}

}  // namespace

std::wstring RecordText(const char* text, size_t size) { return Utf8ToCString(vexbase::FieldText(text, size).c_str()); }

std::wstring PlaceText(const char* key, const std::wstring& name) {
  return LangText(key) + L"-" + (name.empty() ? LangText("STRING_NONE_NAME") : name);
}

std::wstring LeaveTimeText(const std::string& leaveTime) {
  if (strcasecmp(leaveTime.c_str(), "0000-00-00 00:00:00") == 0) return LangText("STRING_UNKNOW");
  return Utf8ToCString(leaveTime.c_str());
}

std::wstring StayText(int seconds) {
  wchar_t minutes[32] = {};
  // Dividing by 60.0 keeps the fraction: 90 seconds give "1.50".
  std::swprintf(minutes, 32, L"%.2f", static_cast<double>(seconds) / 60.0);
  return CarRowFilled("STRING_MINUTE_FORMAT", minutes);
}

std::wstring TagMarkup(const std::vector<std::string>& names) {
  if (names.empty()) return L"<f 0>" + EscapeHtmlText(LangText("STRING_NONE_TAG")) + L"</f>";
  std::wstring text = L"<f 0>";
  // The separator is markup and stays outside the escaping; only the name itself is escaped.
  for (size_t i = 0; i < names.size(); ++i) text += (i ? L"<n>" : L"") + EscapeHtmlText(Utf8ToCString(names[i].c_str()));
  return text + L"</f>";
}

std::wstring TagTooltip(const std::vector<std::string>& names) {
  if (names.empty()) return LangText("STRING_NONE_TAG");
  std::wstring text;
  for (size_t i = 0; i < names.size(); ++i) text += (i ? L", " : L"") + Utf8ToCString(names[i].c_str());
  return text;
}

std::string PictureFile(const std::string& folder, const SdkCheliuRecordInfo& record) {
  // No separator is added, so `folder` has to end with one. The extension is joined before the
  // name is made safe, so the whole file name goes through that step.
  return folder + vexbase::MakeSafeComponent(vexbase::FieldText(record.id) + ".jpg");
}

DirectUICore::CControlUI* AddCarRow(DirectUICore::CListUI* list, DirectUICore::CDialogBuilder& builder, bool& built,
                                    DirectUICore::IDialogBuilderCallback* callback, const SdkCheliuRecordInfo& record,
                                    const std::vector<SdkCheliuTagInfo>& tags, int index, CarRowKind kind) {
  if (!list) return nullptr;
  const bool arrivals = kind == CarRowKind::kArrivals;
  // Once `built` is set the layout name is no longer passed, so one builder and its flag must
  // serve a single row kind.
  DirectUICore::CControlUI* made =
      built ? builder.Create(callback, list->GetManager())
            : builder.Create(arrivals ? kCarArriveRowLayout : kCarRowLayout, callback, list->GetManager());
  // A failed first build leaves the flag unset, and the next call reads the layout again.
  built = built || made != nullptr;
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(made);
  // Covers both a failed build and a root that is not a container. The control is not in the list
  // yet, so it is deleted here; deleting null does nothing.
  if (!row) {
    delete made;
    return nullptr;
  }
  // Returns null for a control the layout lacks, so both row layouts can share the calls below.
  auto set = [row](const wchar_t* name, const std::wstring& text, bool tooltip) {
    DirectUICore::CControlUI* control = row->FindSubControl(name);
    if (!control) return control;
    control->SetText(text);
    if (tooltip) control->SetToolTip(text);
    return control;
  };
  const auto tag = static_cast<uint64_t>(index);
  set(L"LbCarPlate", RecordText(record.szCarPlate), false);
  if (DirectUICore::CControlUI* arrive =
          set(L"btnCarArrive", CarRowFilled("STRING_COUNT_FORMAT_FL", std::to_wstring(record.arrive_num)), false))
    if (!arrivals) arrive->SetTag(tag);
  set(L"LbCarTimeS", RecordText(record.szPassTime), true);
  set(L"LbCarTimeE", LeaveTimeText(vexbase::FieldText(record.leave_time)), false);
  set(L"LbCarStay", StayText(record.stay_time), false);
  set(L"lbCarStore", LangText("STRING_STORE") + L"-" + RecordText(record.group_name), true);
  set(L"lbCarDevice", PlaceText("STRING_DEVICE", RecordText(record.alias)), true);
  set(L"lbCarPark", PlaceText("STRING_CARPORT", RecordText(record.parking_alias)), true);
  set(L"LbCarConfidence", std::to_wstring(record.reliability), false);
  std::vector<std::string> names;
  for (const SdkCheliuTagInfo& bound : tags) names.push_back(vexbase::FieldText(bound.tag_name));
  if (DirectUICore::CControlUI* label = row->FindSubControl(L"LbCarTag")) {
    label->SetText(TagMarkup(names));
    label->SetToolTip(TagTooltip(names));
  }
  for (const wchar_t* button : {L"btnCarTag", L"btnCarVideo"}) {
    if (DirectUICore::CControlUI* control = row->FindSubControl(button)) control->SetTag(tag);
  }
  if (auto* picture = dynamic_cast<CDownLoadPicUI*>(row->FindSubControl(L"picCar"))) {
    const std::string url = vexbase::FieldText(record.imgurl);
    if (!url.empty()) picture->SetUrl(url);
    // A record without a picture address gets a lower row, 80 instead of 110 or 120.
    picture->SetFixedHeight(url.empty() ? 80 : (arrivals ? 110 : 120));
    if (HubletCfg* config = GetConfigPtr()) picture->SetLocalFile(PictureFile(config->GetCarLicensePicPath(), record));
  }
  list->Add(row);
  return row;
}

}  // namespace carlicense
