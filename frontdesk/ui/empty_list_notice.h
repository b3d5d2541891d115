#pragma once
// A shown list with no rows gives its place to its "nothing here" notice,
// so an empty list says so instead of looking unloaded.
namespace DirectUICore {
class CListUI;
class CControlUI;
}  // namespace DirectUICore

void ShowListOrItsEmptyNotice(DirectUICore::CListUI* list, DirectUICore::CControlUI* notice);
