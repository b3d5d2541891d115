// The loss-prevention page's message map, row by row in its order: each
// bound notification or message reaches its operation (seen on the fake
// business layer's call record, or as a modal dialog), and kinds the page
// does not bind stay unhandled.
#include <vexor/directui/button.h>
#include <vexor/directui/notify_impl.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "cash/overlay/dlg_cash_select_dev.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "cash/tests/cash_protect_page_fixture.h"
#include "tests/north_store.h"

namespace {

// Where a row is tried: the tab (or view) shown before it is dispatched.
enum class MapView { kAnalysis, kRanking, kExcept, kHouse };

// One row serves twice: MapEntryIs compares it with an entry of the page's map, then Dispatch
// sends it to the page. A null type is what marks a message row, and both functions branch on that
// rather than on the message number.
struct MapRow {
  // Besides naming the row in failure output, the number picks special cases: 17 and 20 set the
  // tag in SenderOf, 4 and 5 the timer id in Dispatch. Renumbering rows means changing those
  // places too.
  int number;
  const wchar_t* type;   // notification type, or null for a message
  const wchar_t* control;
  UINT message;
  MapView view;
  // The three forms are checked differently: a call name must gain at least one recorded call, the
  // modal mark exactly one dialog, and an empty string is checked through the handled result
  // alone.
  const char* call;  // the business-layer call it makes; "modal": a dialog; "": handled, no call
};

// Rows are compared with this by address, not by text, so a dialog row has to name the constant. A
// separate literal of the same letters need not share its address and could be taken for the name
// of a call.
constexpr const char* kModal = "modal";

// The position of a row matters as well as its content, because row n is compared with entry n of
// the page's map. The rows also run one after another on the same page, so each starts from the
// state the earlier ones left, apart from the view that Show brings up.
const MapRow kMapRows[] = {
    {0, L"click", L"BtnCashpExceptPage", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {1, L"click", L"BtnCashpIntellectPage", 0, MapView::kExcept, "HubletMain.OverviewCash"},
    {2, L"click", L"BtnCashpHousePage", 0, MapView::kAnalysis, "HubletMain.GetCashHouseList"},
    {3, L"click", L"BtnCashpSetPage", 0, MapView::kAnalysis, ""},
    {4, L"timer", L"BtnCashpExceptPage", 0, MapView::kAnalysis, ""},
    {5, L"timer", L"TtCashe", 0, MapView::kExcept, ""},
    {6, L"itemselect", L"btnCashaDate", 0, MapView::kAnalysis, ""},
    {7, L"click", L"btnCashaStores", 0, MapView::kAnalysis, kModal},
    {8, L"click", L"btnCashaQuery", 0, MapView::kAnalysis, "HubletMain.OverviewCash"},
    {9, L"click", L"btnCashaDLAllNum", 0, MapView::kAnalysis, "HubletMain.GetCashHouseList"},
    {10, L"click", L"btnCashaDLExceptNum", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {11, L"click", L"btnCashaDLSimpleNum", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {12, L"click", L"btnCashaDLSimpleAINum", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {13, L"click", L"btnCashaDLAINum", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {14, L"click", L"btnCashpESLook", 0, MapView::kAnalysis, "HubletMain.GetTradeInfo"},
    {15, L"click", L"btnCashaESMore", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {16, L"click", L"opCashaSESort", 0, MapView::kAnalysis, "HubletMain.AnalyCashStoreRank"},
    {17, L"click", L"btnCashpTypeInfo", 0, MapView::kAnalysis, "HubletMain.GetCashExceptList"},
    {18, L"click", L"btnCashaASMore", 0, MapView::kAnalysis, "HubletMain.AnalyCashStoreRank"},
    {19, L"click", L"btnCashpAnalyseBack", 0, MapView::kRanking, ""},
    {20, L"click", L"btnCashpSRStore", 0, MapView::kRanking, "HubletMain.GetCashExceptList"},
    {21, L"return", L"edCashpasNum", 0, MapView::kRanking, "HubletMain.AnalyCashStoreRank"},
    {22, L"click", L"btnCashpasBegin", 0, MapView::kRanking, "HubletMain.AnalyCashStoreRank"},
    {23, L"click", L"btnCashpasPre", 0, MapView::kRanking, "HubletMain.AnalyCashStoreRank"},
    {24, L"click", L"btnCashpasNext", 0, MapView::kRanking, "HubletMain.AnalyCashStoreRank"},
    {25, L"click", L"btnCashpasEnd", 0, MapView::kRanking, "HubletMain.AnalyCashStoreRank"},
    {26, L"itemselect", L"btnCasheDate", 0, MapView::kExcept, ""},
    {27, L"click", L"btnCasheStores", 0, MapView::kExcept, kModal},
    {28, L"setfocus", L"etCashePos", 0, MapView::kExcept, ""},
    {29, L"killfocus", L"etCashePos", 0, MapView::kExcept, ""},
    {30, L"textchanged", L"etCashePos", 0, MapView::kExcept, ""},
    {31, L"setfocus", L"etCasheCard", 0, MapView::kExcept, ""},
    {32, L"killfocus", L"etCasheCard", 0, MapView::kExcept, ""},
    {33, L"textchanged", L"etCasheCard", 0, MapView::kExcept, ""},
    {34, L"setfocus", L"etProductName", 0, MapView::kExcept, ""},
    {35, L"killfocus", L"etProductName", 0, MapView::kExcept, ""},
    {36, L"textchanged", L"etProductName", 0, MapView::kExcept, ""},
    {37, L"click", L"btnCasheSortTime", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {38, L"click", L"btnCasheSortNum", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {39, L"click", L"BtnCasheStateType", 0, MapView::kExcept, kModal},
    {40, L"click", L"btnCasheQuery", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {41, L"click", L"btnCasheBegin", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {42, L"click", L"btnCashePre", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {43, L"click", L"btnCasheNext", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {44, L"click", L"btnCasheEnd", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {45, L"return", L"edCasheNum", 0, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {46, L"click", L"btnCasheVideoOk", 0, MapView::kExcept, "HubletDevice.GetStoresPosBind"},
    {47, L"click", L"BtnCasheInfo", 0, MapView::kExcept, "HubletMain.GetTradeInfo"},
    {48, L"click", L"BtnCasheMark", 0, MapView::kExcept, kModal},
    {49, L"itemselect", L"btnCashhDate", 0, MapView::kHouse, ""},
    {50, L"setfocus", L"etCashhPos", 0, MapView::kHouse, ""},
    {51, L"killfocus", L"etCashhPos", 0, MapView::kHouse, ""},
    {52, L"textchanged", L"etCashhPos", 0, MapView::kHouse, ""},
    {53, L"setfocus", L"etCashhCard", 0, MapView::kHouse, ""},
    {54, L"killfocus", L"etCashhCard", 0, MapView::kHouse, ""},
    {55, L"textchanged", L"etCashhCard", 0, MapView::kHouse, ""},
    {56, L"click", L"btnCashhStores", 0, MapView::kHouse, kModal},
    {57, L"click", L"BtnCashhAll", 0, MapView::kHouse, ""},
    {58, L"click", L"BtnCashhNoraml", 0, MapView::kHouse, ""},
    {59, L"click", L"BtnCashhExcept", 0, MapView::kHouse, "HubletMain.GetAbnormalList"},
    {60, L"click", L"BtnCashhStateType", 0, MapView::kHouse, kModal},
    {61, L"click", L"btnCashhQuery", 0, MapView::kHouse, "HubletMain.GetCashHouseList"},
    {62, L"click", L"btnCashhBegin", 0, MapView::kHouse, "HubletMain.GetCashHouseList"},
    {63, L"click", L"btnCashhPre", 0, MapView::kHouse, "HubletMain.GetCashHouseList"},
    {64, L"click", L"btnCashhNext", 0, MapView::kHouse, "HubletMain.GetCashHouseList"},
    {65, L"click", L"btnCashhEnd", 0, MapView::kHouse, "HubletMain.GetCashHouseList"},
    {66, L"return", L"edCashhNum", 0, MapView::kHouse, "HubletMain.GetCashHouseList"},
    {67, L"click", L"btnCashHInfo", 0, MapView::kHouse, "HubletMain.GetTradeInfo"},
    {68, L"click", L"btnCashHVideo", 0, MapView::kHouse, "HubletDevice.GetStoresPosBind"},
    {69, L"click", L"btnCashHDownload", 0, MapView::kHouse, "HubletDevice.GetStoresPosBind"},
    {70, L"click", L"BtnOldCardId", 0, MapView::kHouse, "HubletMain.GetTradeInfo"},
    {71, L"click", L"btnCashhChoose", 0, MapView::kHouse, ""},
    {72, L"killfocus", L"vtCashhChoose", 0, MapView::kHouse, ""},
    {73, L"click", L"BtnCashChoose0", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {74, L"click", L"BtnCashChoose1", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {75, L"click", L"BtnCashChoose2", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {76, L"click", L"BtnCashChoose3", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {77, L"click", L"BtnCashChoose4", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {78, L"click", L"BtnCashChoose5", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {79, L"click", L"BtnCashChoose6", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {80, L"click", L"BtnCashChoose7", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {81, L"click", L"BtnCashChoose8", 0, MapView::kHouse, "HubletCfg.SetCashCheckOption"},
    {82, nullptr, nullptr, 5192, MapView::kExcept, "HubletMain.GetCashExceptListData"},
    {83, nullptr, nullptr, 5193, MapView::kHouse, "HubletMain.GetCashHouseListData"},
    {84, nullptr, nullptr, 5194, MapView::kExcept, ""},
    {85, nullptr, nullptr, 5195, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {86, nullptr, nullptr, 5185, MapView::kExcept, "HubletDevice.GetPosMachineIds"},
    {87, nullptr, nullptr, 5015, MapView::kExcept, "HubletAVStream.QueryRecordList"},
    {88, nullptr, nullptr, 5191, MapView::kExcept, "HubletQzSdk.GetDeviceToken"},
    {89, nullptr, nullptr, 5040, MapView::kExcept, "HubletMain.GetCashExceptList"},
    {90, nullptr, nullptr, 5006, MapView::kAnalysis, "HubletMain.GetStoreIdLists"},
    {91, nullptr, nullptr, 5200, MapView::kAnalysis, "HubletMain.AnalyCashStore"},
    {92, nullptr, nullptr, 5201, MapView::kAnalysis, "HubletMain.GetCashStoreRankData"},
    {93, nullptr, nullptr, 5202, MapView::kAnalysis, "HubletMain.GetCashStoreData"},
};

// Tells whether a map entry binds just what the row describes, with the signature compared too, so
// a message entry can't pass for a notification entry.
bool MapEntryIs(const DirectUICore::UIEventEntry& entry, const MapRow& row) {
  if (!row.type) return entry.message == row.message && entry.signature == DirectUICore::UISignature::Message;
  // The number and signature are tested before the strings are built, so the type and control of a
  // message entry are not read. Wrapping them in std::wstring makes the comparison go by text
  // instead of by pointer.
  return entry.message == 0 && entry.signature == DirectUICore::UISignature::Notify &&
         std::wstring(entry.type) == row.type && std::wstring(entry.control) == row.control;
}

class FrontdeskCashProtectMap : public CashProtectPageTest {
 protected:
  // Brings up a view by clicking as a user would, and does nothing if it is already visible. A
  // failed ASSERT leaves just this function, so the caller has to check for fatal failures itself.
  // The clicks can make business-layer calls of their own, which is why the test takes its counts
  // after this returns.
  void Show(MapView view) {
    switch (view) {
      case MapView::kAnalysis:
        if (!host_->FindControl(L"CashpAnalyPage")->IsVisible()) {
          ASSERT_TRUE(ui().Click(L"BtnCashpIntellectPage"));
        }
        break;
      case MapView::kRanking:
        if (!host_->FindControl(L"CashpStoreRankPage")->IsVisible()) {
          // The ranking is opened by a button of the analysis tab, so that tab has to come first.
          // Coming from the house tab, for example, this means two clicks: BtnCashpIntellectPage,
          // then btnCashaASMore.
          Show(MapView::kAnalysis);
          ASSERT_TRUE(ui().Click(L"btnCashaASMore"));
        }
        break;
      case MapView::kExcept:
        if (!host_->FindControl(L"CashpExceptPage")->IsVisible()) {
          ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
        }
        break;
      case MapView::kHouse:
        if (!host_->FindControl(L"CashpHousePage")->IsVisible()) {
          ASSERT_TRUE(ui().Click(L"BtnCashpHousePage"));
        }
        break;
    }
  }
  // The row's control, or a stand-in of that name for a row's cell.
  DirectUICore::CControlUI* SenderOf(const MapRow& row) {
    if (DirectUICore::CControlUI* control = host_->FindControl(row.control)) return control;
    auto* cell = new DirectUICore::CButtonUI();
    cell->SetName(row.control);
    // A store of the ranking, a kind of the kind ranking, else the first
    // tile, entry or row.
    cell->SetTag(row.number == 20 ? 101 : row.number == 17 ? 3 : 0);
    // The fixture takes ownership here, so the returned pointer stays valid after the dispatch and
    // through the message pumping that follows it.
    cells_.emplace_back(cell);
    return cell;
  }
  // Hands the row straight to the page's handler instead of sending it through the window, so that
  // the handled result can be read back. Both branches pump afterwards, so that calls or dialogs
  // set off by queued messages are there before the test counts them.
  bool Dispatch(const MapRow& row) {
    if (!row.type) {
      // This record lives on the stack until the function returns, which covers both the handler
      // and the pump, so the pointer passed in wParam for message 5200 is valid throughout.
      SdkCashOverviewInfo overview{};
      bool handled = false;
      // The overview record; the purpose of a POS binding answer (playback);
      // the chosen camera for a download (code 1), and the token answer of
      // a download chosen so.
      WPARAM wParam = row.message == 5200 ? reinterpret_cast<WPARAM>(&overview) : row.message == 5185 ? 5 : 0;
      LPARAM lParam = 0;
      // Device 50001 and channel 1 are the camera that the test seeds for store 101. The numbers
      // here and there have to change together.
      if (row.message == 5191) {
        wParam = CDlgCashSelectDev::CameraParam(50001, 1);
        lParam = 1;
      }
      // A record list answer has to carry the token of a request already made. The camera is
      // therefore chosen first, and the token of the latest GetDeviceToken call becomes lParam. If
      // no such call was recorded, lParam stays 0.
      if (row.message == 5015) {
        bool chosen = false;
        page_->MessageHandler(WM_UI_CASH_DEVICE_SELECTED, CDlgCashSelectDev::CameraParam(50001, 1), 1, chosen);
        const auto tokens = hub().qzsdk().ReplayCallsOf("GetDeviceToken");
        if (!tokens.empty()) lParam = static_cast<LPARAM>(tokens.back().second);
      }
      page_->MessageHandler(row.message, wParam, lParam, handled);
      ui().Pump();
      return handled;
    }
    DirectUICore::TNotifyUI msg;
    msg.type = row.type;
    msg.sender = SenderOf(row);
    // Both timer rows have the type "timer", so the timer id in wParam tells the page which one
    // fired. The other notifications carry 0.
    msg.wParam = row.number == 4 ? CCashProtect_AppPage::kSettingsTimer : row.number == 5 ? CCashProtect_AppPage::kPopupTimer : 0;
    const bool handled = page_->Notify(msg);
    ui().Pump();
    return handled;
  }

  std::vector<std::unique_ptr<DirectUICore::CControlUI>> cells_;
};

// Works in two passes over the table. The first compares it with the page's map, entry by entry;
// the second dispatches each row and looks for its effect. The data seeded before them gives the
// lists, the ranking and the camera lookup one item each to work on.
TEST_F(FrontdeskCashProtectMap, EveryRowInItsOrderReachesItsOperation) {
  ShowWithStores();
  hub().main().exceptEntries.resize(1);
  hub().main().exceptEntries[0].stHead.bUnusual = 1;
  // Kind 2 is one of the seven kinds, 1 to 7, that the fixture registers.
  hub().main().exceptEntries[0].stHead.nType = 2;
  hub().main().exceptEntries[0].nUnusualSubTradeCount = 1;
  hub().main().houseEntries.resize(1);
  std::strcpy(hub().main().houseEntries[0].achOriginalTradeNo, "N-0");
  // Store 101 ties the seeded data together: both entries, the camera, the ranked store and the
  // tag of row 20 use it, and ShowWithStores lists it among the page's stores.
  hub().main().exceptEntries[0].stHead.nStoreId = 101;
  hub().main().houseEntries[0].stHead.nStoreId = 101;
  SdkChannelInfo camera{};
  camera.nStoreId = 101;
  camera.nDeviceAutoId = 50001;
  camera.nChannelId = 1;
  std::strcpy(camera.achSerial, "CAM-1");
  SeedNorthStore({camera});
  hub().Script("HubletLogin.HasRight", 1);
  hub().Script("HubletQzSdk.GetDeviceTokenInfo", 1);
  hub().main().rankStores.resize(1);
  hub().main().rankStores[0].nStoreId = 101;

  // The page's own entries, in the order of the table's rows.
  std::vector<const DirectUICore::UIEventEntry*> entries;
  // The map has no count; its end is the entry with the End signature, which is not collected. The
  // vector holds pointers into the page's own table, not copies.
  for (const DirectUICore::UIEventEntry* e = page_->GetMessageMap()->entries;
       e->signature != DirectUICore::UISignature::End; ++e)
    entries.push_back(e);
  size_t next = 0;
  for (const MapRow& row : kMapRows) {
    // Being listed and being in place are checked apart, so the output tells a missing entry from
    // a moved one. If the entries for rows 7 and 8 were swapped, both would still be listed, but
    // each would fail the position check.
    bool listed = false;
    for (const DirectUICore::UIEventEntry* entry : entries) listed = listed || MapEntryIs(*entry, row);
    EXPECT_TRUE(listed) << "row " << row.number;
    // This one is an ASSERT because the next check indexes the vector: a map shorter than the
    // table must stop the test here.
    ASSERT_LT(next, entries.size()) << "row " << row.number;
    EXPECT_TRUE(MapEntryIs(*entries[next], row)) << "row " << row.number << " is entry " << next;
    ++next;
  }
  // Catches a map longer than the table, which the loop alone would not notice.
  EXPECT_EQ(next, entries.size()) << "no entry outside the table";

  for (const MapRow& row : kMapRows) {
    ASSERT_NO_FATAL_FAILURE(Show(row.view));
    // The counts are taken after Show and before Dispatch. Otherwise a row such as 40 could pass
    // on the GetCashExceptList call made by the click that opened its tab, the same click that row
    // 0 tests.
    const int modals = ui().ModalCount();
    const int calls = std::string(row.call).empty() || row.call == kModal ? 0 : hub().CallCount(row.call);
    const bool handled = Dispatch(row);
    EXPECT_TRUE(handled) << "row " << row.number;
    if (row.call == kModal) {
      EXPECT_EQ(ui().ModalCount(), modals + 1) << "row " << row.number;
    } else if (!std::string(row.call).empty()) {
      // More than one new call is accepted, since the pumped messages may lead to the same call
      // again.
      EXPECT_GT(hub().CallCount(row.call), calls) << "row " << row.number;
    }
  }
  // The cache is a singleton that outlives the test, so it is emptied for the tests that follow.
  OrgTreeCache::GetInstance()->Clear();
}

// The counterpart of the table test: the page has to leave handled false, or return false from
// Notify, for what it does not take.
TEST_F(FrontdeskCashProtectMap, KindsThePageDoesNotBindStayUnhandled) {
  ShowWithStores();
  // Messages of other pages, and bound ones the page does not act on now.
  for (UINT message : {UINT{WM_UI_CASH_DEVICE_SELECTED}, UINT{WM_UI_DEVICE_TOKEN}, UINT{WM_UI_EVENT_CREATED},
                       UINT{WM_UI_CASH_HOUSE_LIST}, UINT{5199}, UINT{5203}}) {
    // Reset for each message, so that one result can't carry over to the next. Of the numbers
    // tried, 5199 and 5203 lie just outside the bound run 5200 to 5202.
    bool handled = false;
    page_->MessageHandler(message, 0, 0, handled);
    EXPECT_FALSE(handled) << message;
  }
  // Some of these pairs are half bound: btnCasheQuery is bound for click but tried with dbclick,
  // and TtCashe for timer but tried with click. A match on the control name alone must not be
  // enough.
  struct Unbound {
    const wchar_t* type;
    const wchar_t* control;
  };
  for (const Unbound& unbound : {Unbound{L"dbclick", L"btnCasheQuery"}, Unbound{L"click", L"TtCashe"},
                                 Unbound{L"itemselect", L"cbCasheStatus"}, Unbound{L"click", L"LbCashId"}}) {
    DirectUICore::TNotifyUI msg;
    msg.type = unbound.type;
    auto cell = std::make_unique<DirectUICore::CButtonUI>();
    cell->SetName(unbound.control);
    // The window's real control is preferred, and the plain button steps in when the name is not
    // found. The button lives to the end of this loop step, so it outlasts the Notify call.
    msg.sender = host_->FindControl(unbound.control) ? host_->FindControl(unbound.control) : cell.get();
    EXPECT_FALSE(page_->Notify(msg)) << std::string(unbound.control, unbound.control + std::wcslen(unbound.control));
  }
  bool handled = false;
  // WM_USER + 77 is 1101, well below the lowest message number in the table, 5006.
  page_->MessageHandler(WM_USER + 77, 0, 0, handled);
  EXPECT_FALSE(handled);
}

}  // namespace
