#pragma once
// Checking a window's message map through a spy of the window: each case (a
// notification from a control, or a window message) must reach exactly its
// operation, and the map must hold no entry the table does not name.
#include <gtest/gtest.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

struct MapEntryCase {
  const wchar_t* type;     // a notification, or null for a message
  const wchar_t* control;  // the control that sends it
  UINT message;
  const char* operation;
};

// Overrides of a spy that only record which operation was reached.
#define MAP_SPY_NOTIFY(op) \
  void op(DirectUICore::TNotifyUI&) override { operations.push_back(#op); }
#define MAP_SPY_MESSAGE(op)                            \
  LRESULT op(WPARAM, LPARAM, bool& handled) override { \
    handled = true;                                    \
    operations.push_back(#op);                         \
    return 0;                                          \
  }

// Controls that are built per row are missing from an empty window; with
// `standInsForMissing` a stand-in control of that name sends the notice.
inline void CheckMessageMap(DirectUICore::CPaintManagerUI& pm, HWND hwnd, const DirectUICore::UIEventTable& map,
                            std::vector<std::string>& operations, const std::vector<MapEntryCase>& table,
                            DirectUICore::CControlUI* where, bool standInsForMissing = false) {
  std::vector<std::unique_ptr<DirectUICore::CControlUI>> standIns;
  for (const MapEntryCase& c : table) {
    SCOPED_TRACE(c.operation);
    operations.clear();
    if (c.type) {
      DirectUICore::CControlUI* control = pm.FindSubControlByName(where, c.control);
      if (!control && standInsForMissing) {
        standIns.push_back(std::make_unique<DirectUICore::CControlUI>());
        control = standIns.back().get();
        control->SetName(c.control);
        control->SetManager(&pm, nullptr, false);
      }
      ASSERT_NE(control, nullptr) << vexbase::WideToUtf8(c.control);
      pm.SendNotify(control, c.type);
    } else {
      SendMessageW(hwnd, c.message, 0, 0);
    }
    EXPECT_EQ(operations, std::vector<std::string>{c.operation});
  }
  std::set<std::string> named;
  for (const MapEntryCase& c : table)
    named.insert(c.type ? vexbase::WideToUtf8(std::wstring(c.type) + L"/" + c.control) : std::to_string(c.message));
  std::set<std::string> mapped;
  size_t entries = 0;
  for (const DirectUICore::UIEventEntry* e = map.entries; e->signature != DirectUICore::UISignature::End;
       ++e, ++entries)
    mapped.insert(e->message ? std::to_string(e->message) : vexbase::WideToUtf8(std::wstring(e->type) + L"/" + e->control));
  EXPECT_EQ(mapped, named);
  EXPECT_EQ(entries, table.size()) << "one entry per case";
}

// The spy's own map, its notices looked up from the window's root.
template <class Spy>
void CheckSpyMap(Spy& window, const std::vector<MapEntryCase>& table, bool standInsForMissing = false) {
  CheckMessageMap(window.GetPaintManager(), window.GetHWND(), *window.GetMessageMap(), window.operations, table,
                  window.GetPaintManager().GetRoot(), standInsForMissing);
}
