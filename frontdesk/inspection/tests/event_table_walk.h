#pragma once
// Walking a window's event table against the entries it is to have, in
// order: type and control of each notification entry, the id of each
// window-message entry, and the application window's table as its base.
#include <gtest/gtest.h>
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

struct ExpectedTableEntry {
  const wchar_t* type;
  const wchar_t* control;
  UINT message = 0;
};

inline void ExpectEventTable(const DirectUICore::UIEventTable* table, const std::vector<ExpectedTableEntry>& expected) {
  ASSERT_NE(table, nullptr);
  DirectUICore::CAppWindow plain(L"<Window/>", 255, false);
  EXPECT_EQ(table->base, plain.GetMessageMap());
  size_t i = 0;
  for (const DirectUICore::UIEventEntry* entry = table->entries; entry->signature != DirectUICore::UISignature::End;
       ++entry, ++i) {
    ASSERT_LT(i, expected.size());
    EXPECT_EQ(std::wstring(entry->type), expected[i].type) << i;
    EXPECT_EQ(std::wstring(entry->control), expected[i].control) << i;
    EXPECT_EQ(entry->message, expected[i].message) << i;
    EXPECT_EQ(entry->signature,
              expected[i].message ? DirectUICore::UISignature::Message : DirectUICore::UISignature::Notify)
        << i;
  }
  EXPECT_EQ(i, expected.size());
}
