// The store list of the cash-overlay page's counts: 20 names a page, the
// title by list, paging and the name search.
#include <apigate/sdk_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cash/overlay/dlg_cash_store.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Drives the paged store list through its own controls: a test hands over ids with SetStores,
// presses buttons or types, then reads rows, page texts and button states. SetUp seeds 41 names,
// where ids 3, 13, 23 and 33 are "Harbour" and the rest "Store", so page split and search have
// known results. The list pointer belongs to the dialog and can be looked up only after Create has
// built the controls; it must not be used once TearDown has freed the dialog.
class FrontdeskCashOverlayStoreDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    for (int id = 1; id <= 41; ++id) {
      SdkStoreInfo store{};
      const std::string name = (id % 10 == 3 ? "Harbour " : "Store ") + std::to_string(id);
      vexbase::CopyToField(name, store.achStoreName, sizeof(store.achStoreName));
      hub().main().stores[id] = store;
      ids_.push_back(id);
    }
    dialog_ = std::make_unique<CDlgCashStore>();
    ASSERT_TRUE(dialog_->Create(nullptr, L"", WS_POPUP, 0));
    dialog_->ShowWindow(true);
    ui().Pump();
    list_ = dynamic_cast<DirectUICore::CListUI*>(dialog_->FindControl(L"storeList"));
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    // The window is destroyed while its C++ object still exists, and both are gone before the base
    // fixture is taken down.
    DestroyWindow(dialog_->GetHWND());
    dialog_.reset();
    FrontdeskUiTest::TearDown();
  }
  // Searches inside one row, because the label's name repeats from row to row. Nothing checks the
  // row, so it must be below GetCount.
  std::wstring Name(int row) {
    return dialog_->GetPaintManager().FindSubControlByName(list_->GetItemAt(row), L"LbStoreName")->GetText();
  }
  // A failed ASSERT leaves only the helper; the calling test carries on.
  void Press(const wchar_t* name) { ASSERT_TRUE(ClickControl(dialog_->FindControl(name))) << vexbase::WideToUtf8(name); }
  // Clears a field and types into it.
  void Edit(const wchar_t* name, const std::wstring& text) {
    DirectUICore::CControlUI* field = dialog_->FindControl(name);
    field->SetText(L"");
    ASSERT_TRUE(TypeInto(field, text)) << vexbase::WideToUtf8(name);
  }
  // The first flag covers the two buttons that go back, the last flag the two that go forward.
  // Both are false when there is nowhere to page to.
  void ExpectButtons(bool first, bool last) {
    EXPECT_EQ(ui().Enabled(L"BtnBegin"), first);
    EXPECT_EQ(ui().Enabled(L"BtnPre"), first);
    EXPECT_EQ(ui().Enabled(L"BtnNext"), last);
    EXPECT_EQ(ui().Enabled(L"BtnEnd"), last);
  }

  std::vector<int32_t> ids_;
  std::unique_ptr<CDlgCashStore> dialog_;
  DirectUICore::CListUI* list_ = nullptr;
};

// At 20 a page, 41 stores split into 20 + 20 + 1: the last page holds only Store 41, and the page
// before it starts at Store 21.
TEST_F(FrontdeskCashOverlayStoreDlgTest, FortyOneStoresGiveThreePages) {
  dialog_->SetStores(0, ids_);
  EXPECT_EQ(ui().Text(L"lbTitleName"), LangText("STRING_OVERLAY_OPEN_STORE_SY"));
  ASSERT_EQ(list_->GetCount(), 20);
  EXPECT_EQ(Name(0), L"Store 1");
  EXPECT_EQ(ui().Text(L"EditNum"), L"1");
  EXPECT_EQ(ui().Text(L"LbTotalPage"), L"3");
  ExpectButtons(false, true);
  Press(L"BtnEnd");
  ASSERT_EQ(list_->GetCount(), 1);
  EXPECT_EQ(Name(0), L"Store 41");
  ExpectButtons(true, false);
  Press(L"BtnNext");
  EXPECT_EQ(ui().Text(L"EditNum"), L"3") << "next on the last page stays";
  Press(L"BtnPre");
  EXPECT_EQ(Name(0), L"Store 21");
  ExpectButtons(true, true);
  Edit(L"EditNum", L"9");
  ASSERT_TRUE(PressEnterIn(dialog_->FindControl(L"EditNum")));
  EXPECT_EQ(ui().Text(L"EditNum"), L"3") << "a number above the pages is lowered";
}

TEST_F(FrontdeskCashOverlayStoreDlgTest, SearchFiltersByPartOfTheNameAndPagingKeepsIt) {
  dialog_->SetStores(2, ids_);
  EXPECT_EQ(ui().Text(L"lbTitleName"), LangText("STRING_OVERLAY_CLOSE_STORE_SY"));
  Edit(L"EditSearch", L"Harbour");  // typed, not searched: paging does not filter
  Press(L"BtnNext");
  EXPECT_EQ(list_->GetCount(), 20);
  EXPECT_EQ(Name(0), L"Store 21");
  // The blanks around the word must be trimmed: no name contains it with both blanks, yet the four
  // Harbour stores are found, in id order with 33 last.
  Edit(L"EditSearch", L" Harbour ");
  Press(L"BtnSearch");
  ASSERT_EQ(list_->GetCount(), 4);
  EXPECT_EQ(Name(3), L"Harbour 33");
  EXPECT_EQ(ui().Text(L"LbTotalPage"), L"1");
  ExpectButtons(false, false);
  Edit(L"EditSearch", L"harbour");
  Press(L"BtnSearch");
  EXPECT_EQ(list_->GetCount(), 0) << "the match is case-sensitive";
  EXPECT_EQ(ui().Text(L"LbTotalPage"), L"1") << "no pages keep the old text";
  ExpectButtons(false, false);
  // The hint must count as no filter, so the first 20 of all 41 come back.
  Edit(L"EditSearch", LangText("STRING_SEARCH_TIP"));
  Press(L"BtnSearch");
  EXPECT_EQ(list_->GetCount(), 20) << "the hint text searches nothing";
}

TEST_F(FrontdeskCashOverlayStoreDlgTest, AnEmptyListAndUnknownStores) {
  dialog_->SetStores(1, {});
  EXPECT_EQ(list_->GetCount(), 0);
  EXPECT_EQ(ui().Text(L"EditNum"), L"1");
  ExpectButtons(false, false);
  // List 7 has no title. Id 999 has no store record, so its blank name cannot contain "Store" and
  // the search below keeps one row of the two.
  dialog_->SetStores(7, {5, 999});
  EXPECT_EQ(ui().Text(L"lbTitleName"), L"");
  ASSERT_EQ(list_->GetCount(), 2);
  EXPECT_EQ(Name(1), L"") << "a store the business layer does not know keeps its row";
  Edit(L"EditSearch", L"Store");
  Press(L"BtnSearch");
  EXPECT_EQ(list_->GetCount(), 1) << "and is dropped from a search";
}

}  // namespace
