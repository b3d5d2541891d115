#pragma once
// Reading and writing the controls of a check row by name: the check
// list's operations share these so that every rule reads the rows the
// same way.
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list_define_base.h>

#include <string>

namespace inspection {

// The control named `name` inside the row element of `node`, as T; null
// when either is missing or the control is of another class.
template <class T = DirectUICore::CControlUI>
T* RowControl(const DirectUICore::Node* node, const wchar_t* name) {
  if (!node || !node->data().listElement) return nullptr;
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->data().listElement);
  return row ? dynamic_cast<T*>(row->FindSubControl(name)) : nullptr;
}

template <class T = DirectUICore::CControlUI>
T* ElementControl(DirectUICore::CControlUI* element, const wchar_t* name) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(element);
  return row ? dynamic_cast<T*>(row->FindSubControl(name)) : nullptr;
}

bool IsEndRow(const DirectUICore::Node* node);
// An option (or check box) of the row that exists and is selected.
bool IsRowOptionSelected(const DirectUICore::Node* node, const wchar_t* name);
// The row's ignore box exists and is ticked.
bool IsRowIgnored(const DirectUICore::Node* node);
// HLayOutScore carries tag 1.
bool IsScoreRow(const DirectUICore::Node* node);
// HLayOutNoScore carries tag 1.
bool IsPassFailRow(const DirectUICore::Node* node);
// The texts and numbers of the score box and the full marks label.
std::wstring RowScoreText(const DirectUICore::Node* node);
std::wstring RowTotalText(const DirectUICore::Node* node);
float RowScore(const DirectUICore::Node* node);
float RowTotal(const DirectUICore::Node* node);
// The score box's tag (the item type) and the remark box's tag (the check
// kind); -1 when the control is missing.
int RowItemType(const DirectUICore::Node* node);
int RowCheckKind(const DirectUICore::Node* node);
// Selects or clears a choice and colours its text (white chosen, orange
// not); nothing when the choice is missing.
void SetChoice(const DirectUICore::Node* node, const wchar_t* name, bool chosen);
// Clears all three pass/fail choices.
void ClearChoices(const DirectUICore::Node* node);
void SetRowVisible(DirectUICore::Node* node, bool visible);
// Lower-case suffix test of UTF-8 or wide paths for ".mp4" and ".mov".
bool IsVideoName(const std::wstring& path);
// Whether a local file exists / opens for reading (UTF-8 or wide path).
bool LocalFileExists(const std::wstring& path);
bool LocalFileOpens(const std::wstring& path);
// Whether the part after the last '/' or '\\' is not empty.
bool PathHasFileName(const std::wstring& path);

}  // namespace inspection
