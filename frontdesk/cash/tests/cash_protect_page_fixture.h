#pragma once
// The loss-prevention page hosted in a window of its own layout on the
// fake business layer, with seven kinds of the service and role 101.
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cash/protect/cash_protect_page.h"
#include "video/snapshots/event_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

// An exception entry of store "North": one head trade of kind 2 with the
// title, `unusual` flagged trades and the status.
inline SdkCashExceptItem CashProtectEntry(const char* id, int unusual, int status, const char* title) {
  SdkCashExceptItem entry{};
  std::strcpy(entry.stHead.achId, id);
  std::strcpy(entry.stHead.achTradeId, id);
  std::strcpy(entry.stHead.achStoreName, "North");
  std::strcpy(entry.stHead.achTradeTime, "2026-12-15 10:00:00");
  entry.stHead.nType = 2;
  entry.stHead.bUnusual = 1;
  entry.stHead.nStatus = status;
  std::strcpy(entry.achTitle, title);
  entry.nUnusualSubTradeCount = unusual;
  entry.nSubTradeCount = 1;
  return entry;
}

// The page's layout as its own window, its charts and pictures made by the
// page as the launcher's builder makes them.
class CashProtectHostWindow : public DirectUICore::CAppWindow {
 public:
  explicit CashProtectHostWindow(CCashProtect_AppPage& page) : CAppWindow(CCashProtect_AppPage::kLayout), page_(page) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (DirectUICore::CControlUI* control = page_.CreateControl(className)) return control;
    return CAppWindow::CreateControl(className);
  }

 private:
  CCashProtect_AppPage& page_;
};

class CashProtectPageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    for (int code = 1; code <= 7; ++code) {
      SdkCashAbnormalItem kind{};
      kind.nAbnormalType = code;
      std::snprintf(kind.achTypeName, sizeof(kind.achTypeName), "kind %d", code);
      hub().main().abnormalKinds.push_back(kind);
    }
    hub().Script("HubletLogin.HasRole101", 1);
    page_ = std::make_unique<CCashProtect_AppPage>();
    page_->SetHostLauncher([this](int webPage, CEventDlg* control) {
      hostLaunches_.push_back({webPage, control});
      return 1;
    });
    host_ = new CashProtectHostWindow(*page_);
    ASSERT_TRUE(host_->Create(nullptr, L"cash protect", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"CashProtectPage"));
    ASSERT_NE(root, nullptr);
    HostPage(*page_, root, host_, host_->GetPaintManager());
  }
  void TearDown() override {
    UnhostPage(*page_, host_->GetPaintManager());
    page_.reset();
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }
  // The settings pages asked of the event host, with their controls.
  std::vector<std::pair<int, CEventDlg*>> hostLaunches_;
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = SendMessageW(host_->GetHWND(), msg, wParam, lParam);
    ui().Pump();
    host_->GetPaintManager().UpdateLayout();
    ui().Pump();
    return result;
  }
  void ShowWithStores() {
    hub().main().widgetGroupIds = {11};
    hub().main().widgetStoreIds = {101, 102};
    page_->OnShow();
    Send(WM_UI_WIDGET_STORE_LIST, 0);
  }
  // The exception tab's own queries (the analysis tab asks for pending
  // entries with purpose 1).
  std::vector<std::pair<SdkLossPreventParam, std::string>> ExceptTabQueries() {
    std::vector<std::pair<SdkLossPreventParam, std::string>> own;
    for (const auto& query : hub().main().exceptQueries)
      if (query.first.nRequestTag == 0) own.push_back(query);
    return own;
  }
  // The store ranking of the analysis tab answered with the one store, whose
  // row is clicked: the exception tab opens on that store alone.
  bool PickRankedStore(int storeId) {
    SdkCashStoreAnalysisItem store{};
    store.nStoreId = storeId;
    store.nUnusualTradeCount = 1;
    hub().main().rankStores = {store};
    Send(WM_UI_CASH_RANK_STORE, 0, 0);
    auto* ranking = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listCashaSES"));
    if (!ranking || ranking->GetCount() != 1) return false;
    return ClickControl(host_->GetPaintManager().FindSubControlByName(ranking->GetItemAt(0), L"btnCashpTypeInfo"));
  }
  std::wstring Text(const wchar_t* name) { return host_->FindControl(name)->GetText(); }
  bool Enabled(const wchar_t* name) { return host_->FindControl(name)->IsEnabled(); }
  DirectUICore::CContainerUI* Tiles() {
    return dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"TtCashe"));
  }
  // The mouse comes onto a tile over its margin, as it does moving in from
  // beside it (the middle lies on the tile's picture and labels).
  bool HoverTileEdge(DirectUICore::CControlUI* tile) {
    if (!tile) return false;
    host_->GetPaintManager().UpdateLayout();
    const RECT place = tile->GetPos();
    return HoverAt(host_->GetPaintManager(), POINT{(place.left + place.right) / 2, place.top + 3});
  }
  DirectUICore::CControlUI* TilePart(int tile, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(Tiles()->GetItemAt(tile), name);
  }

  DirectUICore::CAppWindow* host_ = nullptr;
  std::unique_ptr<CCashProtect_AppPage> page_;
};
