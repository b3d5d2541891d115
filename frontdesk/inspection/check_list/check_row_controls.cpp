/*
 * Gives the check list's operations one way to ask what a row is, what it holds and which answer
 * is chosen. Each reader looks a control up by name through RowControl, which returns null for a
 * missing node, element or control, so a reader falls back to false, empty text or -1 instead of
 * failing. The state lives in the controls themselves: selections, texts and tags written through
 * SetChoice are what later reads and sums see. The path tests at the end tell videos from pictures
 * and check files without throwing on file system errors.
 */
#include "inspection/check_list/check_row_controls.h"

#include <vexor/base/text.h>
#include <vexor/directui/edit.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

bool IsEndRow(const DirectUICore::Node* node) {
  return node && node->data().text == CWidgetCheckItem::kEndRowText;
}

// The control must be an option by class; one of another class with the same name reads as not
// selected.
bool IsRowOptionSelected(const DirectUICore::Node* node, const wchar_t* name) {
  const auto* option = RowControl<DirectUICore::COptionUI>(node, name);
  return option && option->IsSelected();
}

bool IsRowIgnored(const DirectUICore::Node* node) { return IsRowOptionSelected(node, L"BtnIgnoreItem"); }

// Independent of IsPassFailRow, which tests another area: a row can fail both tests, so one being
// false does not prove the other.
bool IsScoreRow(const DirectUICore::Node* node) {
  const auto* area = RowControl(node, L"HLayOutScore");
  return area && area->GetTag() == 1;
}

bool IsPassFailRow(const DirectUICore::Node* node) {
  const auto* area = RowControl(node, L"HLayOutNoScore");
  return area && area->GetTag() == 1;
}

std::wstring RowScoreText(const DirectUICore::Node* node) {
  const auto* box = RowControl(node, L"EditExamScore");
  return box ? box->GetText() : std::wstring();
}

std::wstring RowTotalText(const DirectUICore::Node* node) {
  const auto* label = RowControl(node, L"LblExamTotalScore");
  return label ? label->GetText() : std::wstring();
}

float RowScore(const DirectUICore::Node* node) { return ReadScoreText(RowScoreText(node)); }
float RowTotal(const DirectUICore::Node* node) { return ReadScoreText(RowTotalText(node)); }

int RowItemType(const DirectUICore::Node* node) {
  const auto* box = RowControl(node, L"EditExamScore");
  return box ? static_cast<int>(box->GetTag()) : -1;
}

int RowCheckKind(const DirectUICore::Node* node) {
  const auto* box = RowControl(node, L"EditRemark");
  return box ? static_cast<int>(box->GetTag()) : -1;
}

// Changes one option and leaves its siblings alone, so callers must clear the opposing choices
// themselves.
void SetChoice(const DirectUICore::Node* node, const wchar_t* name, bool chosen) {
  auto* option = RowControl<DirectUICore::COptionUI>(node, name);
  if (!option) return;
  option->Selected(chosen, false);
  option->SetTextColor(chosen ? CWidgetCheckItem::kChosenColour : CWidgetCheckItem::kUnchosenColour);
}

void ClearChoices(const DirectUICore::Node* node) {
  SetChoice(node, L"BtnInvalid", false);
  SetChoice(node, L"BtnEligible", false);
  SetChoice(node, L"BtnIneligible", false);
}

void SetRowVisible(DirectUICore::Node* node, bool visible) {
  if (node && node->data().listElement) node->data().listElement->SetVisible(visible);
}

bool IsVideoName(const std::wstring& path) {
  // Guards the subtraction below, which would wrap around for a shorter path and make substr
  // throw.
  if (path.size() < 4) return false;
  std::wstring tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return tail == L".mp4" || tail == L".mov";
}

bool LocalFileExists(const std::wstring& path) {
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(vexbase::WideToUtf8(path)), error);
}

// "a.jpg" passes and so does a path with text after its last separator. "C:\pics\" fails, as its
// last separator is at index 7 of 8 characters, and an empty path fails too.
bool PathHasFileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? !path.empty() : slash + 1 < path.size();
}

bool LocalFileOpens(const std::wstring& path) {
  if (path.empty()) return false;
  std::error_code error;
  const std::filesystem::path file(vexbase::WideToUtf8(path));
  // Turns folders away before opening, since existence alone would accept them.
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  return in.is_open();
}

}  // namespace inspection
