#pragma once
// What the pickers' search boxes and trees share: the hint text kept in an
// empty box, the tree or the hint container shown, a search over the tree.
#include <functional>
#include <string>

namespace DirectUICore {
class CControlUI;
class CAppWindow;
struct TNotifyUI;
}  // namespace DirectUICore
class CMonitorRefList;
struct RefNode;

// Blanks (spaces, tabs, line ends) cut off both ends.
std::wstring TrimBlanks(const std::wstring& text);
// The box's text, trimmed; empty without a box.
std::wstring TrimmedText(const DirectUICore::CControlUI* box);

// The controls of a picker's left pane.
struct PickerTree {
  CMonitorRefList* tree = nullptr;
  DirectUICore::CControlUI* tipContainer = nullptr;
  DirectUICore::CControlUI* tipText = nullptr;
  DirectUICore::CControlUI* searchBox = nullptr;

  void Find(DirectUICore::CAppWindow& window);
  // The tree, or the hint container with the text of `tipKey`.
  void ShowTree(bool shown, const char* tipKey = nullptr);
  // "setfocus": a box showing the hint is emptied; "killfocus": an empty
  // box shows the hint again.
  void ClearHint(const char* hintKey);
  void RestoreHint(const char* hintKey);
  // True when the box is empty or shows the hint: the search is off.
  bool SearchIsOff(const char* hintKey) const;
  // The search of the store and device pickers (group and channel names);
  // `employees` searches the check-box rows of the store list instead.
  void Search(const char* hintKey, bool employees);
  // The box emptied: the whole tree again, or the empty-organisation hint.
  void ShowWholeTree();
  // The group row a control of the tree sits in (null for a channel row).
  RefNode* GroupNodeOf(DirectUICore::CControlUI* control) const;
  // A group row's add button: shown when the pointer enters a row with
  // channels to add, hidden when it leaves the row (moving onto the row's
  // own button leaves the row too; the button stays).
  void ShowAddButton(DirectUICore::CControlUI* sender);
  void HideAddButton(DirectUICore::CControlUI* sender, int x, int y);
  // A tree row's own notifications: a click opens or closes the row, a
  // double click hands the row to `activate` (without one it is taken and
  // ignored). True when `msg` came from a row of the tree.
  bool OnTreeRow(DirectUICore::TNotifyUI& msg,
                 const std::function<void(DirectUICore::CControlUI* row)>& activate = nullptr);
};
