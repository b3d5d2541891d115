/*
 * Turns a class name from a layout into a new control. A static table maps lower-case names to
 * small creating functions, and CreateToolkitControl looks the name up and calls the function it
 * finds. The new control belongs to the caller.
 */
#include "control_factory.h"

#include <functional>
#include <map>

#include "attributes.h"
#include "vexor/directui/animation.h"
#include "vexor/directui/button.h"
#include "vexor/directui/calendar.h"
#include "vexor/directui/calendar_ex.h"
#include "vexor/directui/date_edit.h"
#include "vexor/directui/control_wnd.h"
#include "vexor/directui/combo.h"
#include "vexor/directui/container.h"
#include "vexor/directui/edit.h"
#include "vexor/directui/label.h"
#include "vexor/directui/list.h"
#include "vexor/directui/progress.h"
#include "vexor/directui/scrollbar.h"
#include "vexor/directui/splitter.h"
#include "vexor/directui/tree_list.h"

namespace DirectUICore::detail {

namespace {

// Gives each class a plain function of the same type, so the table can hold simple function
// pointers. T needs a default constructor and must derive from CControlUI.
template <typename T>
CControlUI* Make() {
  return new T;
}

// Keys must be in lower case, because the lookup lowers the name first and an entry with a capital
// would not be found. The table is built on the first call and shared afterwards.
const std::map<std::wstring, CControlUI* (*)()>& Factories() {
  static const std::map<std::wstring, CControlUI* (*)()> table = {
      {L"control", Make<CControlUI>},
      {L"container", Make<CContainerUI>},
      {L"verticallayout", Make<CVerticalLayoutUI>},
      {L"horizontallayout", Make<CHorizontalLayoutUI>},
      {L"tilelayout", Make<CTileLayoutUI>},
      {L"tablayout", Make<CTabLayoutUI>},
      {L"label", Make<CLabelUI>},
      {L"text", Make<CTextUI>},
      {L"button", Make<CButtonUI>},
      {L"option", Make<COptionUI>},
      {L"checkbox", Make<CCheckBoxUI>},
      {L"edit", Make<CEditUI>},
      {L"list", Make<CListUI>},
      {L"multisellist", Make<CMultiSelListUI>},
      {L"listheader", Make<CListHeaderUI>},
      {L"listheaderitem", Make<CListHeaderItemUI>},
      {L"listlabelelement", Make<CListLabelElementUI>},
      {L"listcontainerelement", Make<CListContainerElementUI>},
      {L"scrollbar", Make<CScrollBarUI>},
      {L"combo", Make<CComboUI>},
      {L"progress", Make<CProgressUI>},
      {L"slider", Make<CSliderUI>},
      {L"animation", Make<CAnimationUI>},
      {L"calendar", Make<CCalendarUI>},
      {L"calendarex", Make<CCalendarExUI>},
      {L"dateedit", Make<CDateEditUI>},
      {L"controlwnd", Make<CControlWndUI>},
      {L"splitter", Make<CSplitterUI>},
      {L"treelist", Make<CTreeListUI>},
  };
  return table;
}

}  // namespace

CControlUI* CreateToolkitControl(const UIString& className) {
  // A layout's VerticalLayout is looked up as verticallayout.
  auto it = Factories().find(ToLower(className));
  return it == Factories().end() ? nullptr : it->second();
}

}  // namespace DirectUICore::detail
