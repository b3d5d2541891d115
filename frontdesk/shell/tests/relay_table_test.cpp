// The relay window's table: every route of relay_routes.def, driven
// through the fake business layer's delivery, reaches its target with its
// UI id and parameters; posted routes arrive only after the notification
// has returned.
#include <hublet/wm_hub_ids.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <set>

#include "base/app_context.h"
#include "shell/inplace_notices.h"
#include "shell/msg_recver.h"
#include "base/relay_records.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "video/cells/play_window_notices.h"

namespace {

using FrontdeskRelayTest = FrontdeskUiTest;

// Delivers what was posted. Checks placed before this call see only messages that were sent
// directly.
void RelayPump() { vexwin32::headless::PumpUntilIdle(); }

TEST_F(FrontdeskRelayTest, TheTableHoldsEachNotificationOnce) {
  size_t count = 0;
  const RelayRoute* routes = RelayRoutes(&count);
  EXPECT_EQ(count, 258u);
  std::set<unsigned> ids;
  // The insert reports false for an id already in the set, so a notification entered twice is
  // named in the failure.
  for (size_t i = 0; i < count; ++i) EXPECT_TRUE(ids.insert(routes[i].id).second) << routes[i].id;
}

// Drives the plain routes, kinds 'S' and 'P', one at a time; the other kinds have handlers of
// their own and are skipped.
TEST_F(FrontdeskRelayTest, EveryTableRouteReachesItsTargetWithItsParameters) {
  size_t count = 0;
  const RelayRoute* routes = RelayRoutes(&count);
  RecordingTarget target;
  int checked = 0;
  for (size_t i = 0; i < count; ++i) {
    const RelayRoute& route = routes[i];
    if (route.kind != 'S' && route.kind != 'P') continue;
    SCOPED_TRACE(route.id);
    // Clears the other window slots, so only the slot of this route holds the recording window and
    // a route aimed at another slot fails. It must come before the slot is filled, or it would
    // wipe it.
    ResetAppContext();
    *route.target() = target.hwnd();
    target.Clear();
    // The two parameters differ, so a route that swaps or drops them is noticed. The answer 1
    // means that the relay took the notification.
    EXPECT_EQ(SendMessageW(Relay(), route.id, 0x1234, 0x5678), 1);
    // A posted route goes through the queue, so the target must still be empty here and gets its
    // message with the pump below.
    if (route.kind == 'P') {
      EXPECT_TRUE(target.received().empty()) << "delivered before the notification returned";
    }
    RelayPump();
    // The count is asserted, not just expected, because the lines below read the first element.
    ASSERT_EQ(target.received().size(), 1u);
    EXPECT_EQ(target.received()[0].msg, route.ui);
    EXPECT_EQ(target.received()[0].wParam, 0x1234u);
    EXPECT_EQ(target.received()[0].lParam, 0x5678);
    ++checked;
  }
  // Guards the loop itself: a route given another kind would be skipped without a failure, but the
  // number of checked rows would drop.
  EXPECT_EQ(checked, 108);  // the routing tables and the sign-up relay
  EXPECT_EQ(CMsgRecver::GetInstance()->PendingDeliveries(), 0u);
}

// Only the main window exists here. Both notifications are still answered with 1, and they must
// neither fall back to the main window nor leave a delivery pending.
TEST_F(FrontdeskRelayTest, RoutesToAMissingWindowAreLostQuietly) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  EXPECT_EQ(hub().Emit(WM_HUB_WIDGET_CHANNEL_LIST_RSP, 1, 2), 1);
  EXPECT_EQ(hub().Emit(WM_HUB_DEL_CHELIU_TAG_RSP, 1, 2), 1);
  RelayPump();
  EXPECT_TRUE(main.received().empty());
  EXPECT_EQ(CMsgRecver::GetInstance()->PendingDeliveries(), 0u);
}

TEST_F(FrontdeskRelayTest, NoticeAndIgnoredRoutesAreAcceptedWithoutReachingTheMainWindow) {
  size_t count = 0;
  const RelayRoute* routes = RelayRoutes(&count);
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  for (size_t i = 0; i < count; ++i) {
    if (routes[i].kind == 'L') {
      // Each 'L' row must be claimed by one of the two handler groups; otherwise its notification
      // would have nobody to act on it.
      EXPECT_TRUE(IsInPlaceNotice(routes[i].id) || IsPlayWindowNotice(routes[i].id))
          << routes[i].id << ": every notice route has its handler";
    }
    // Once the check above holds, the two conditions that follow pass over every 'L' row, so what
    // is sent below are the 'I' rows.
    if (routes[i].kind != 'L' && routes[i].kind != 'I') continue;
    // The relay's in-place rows have their own table (inplace_notices_test.cpp).
    if (IsInPlaceNotice(routes[i].id)) continue;
    // So have the play-window notifications (play_window_notices_test.cpp).
    if (IsPlayWindowNotice(routes[i].id)) continue;
    // Both parameters are zero, so no record stands behind these notifications.
    EXPECT_EQ(SendMessageW(Relay(), routes[i].id, 0, 0), 1) << routes[i].id;
  }
  RelayPump();
  EXPECT_TRUE(main.received().empty());
}

TEST_F(FrontdeskRelayTest, IdsWithoutAnEntryHaveNoEffect) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  // The result of the emit is left unchecked, since the rule here is only that nothing arrives.
  for (UINT id : {WM_HUB_KELIU_LIVING_RSP, WM_HUB_HOT_KELIU_RSP, WM_HUB_USER_LIST_RSP, WM_HUB_LOGOUT_SUCCESS}) {
    hub().Emit(id, 1, 2);
  }
  RelayPump();
  EXPECT_TRUE(main.received().empty());
}

// Incoming parameters and wanted ones are kept apart, because some routes use up a parameter. A
// trade list failure of kind 2 takes lParam as its window and passes on 0 and 0; another kind
// passes its wParam to the main window.
struct ChosenRoute {
  const char* what;
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  int target;  // 0 main, 1 the window of the record or parameter, 2 a dialog slot
  UINT ui;
  WPARAM wantW;
  LPARAM wantL;
};

// A single value can change the target: the face list goes to the dialog slot with lParam 9 and to
// the main window with lParam 0. Exam query 1987 and 1991 reach the same window but with different
// messages.
TEST_F(FrontdeskRelayTest, RoutesThatChooseTheirTargetReadTheirParameters) {
  RecordingTarget main;
  RecordingTarget named;
  RecordingTarget slot;
  // A window travels as a number inside a message parameter. Most rows carry it in lParam; the
  // minute play row casts it for wParam.
  const auto namedValue = static_cast<LPARAM>(VexHandleValue(named.hwnd()));
  const ChosenRoute cases[] = {
      {"trade list failed, kind 2", WM_HUB_TRADE_LIST_FAILED, 2, namedValue, 1, WM_UI_POS_QUERY_FAILED, 0, 0},
      {"trade list failed, other", WM_HUB_TRADE_LIST_FAILED, 5, namedValue, 0, WM_UI_POS_QUERY_FAILED, 5, 0},
      {"face list with lParam", WM_HUB_FACE_LIST_RSP, 3, 9, 2, WM_UI_FACE_LIST, 3, 9},
      {"face list without", WM_HUB_FACE_LIST_RSP, 3, 0, 0, WM_UI_FACE_LIST, 3, 0},
      {"device permission", WM_HUB_CHECK_DEVICE_PERMISSION_RSP, 7, namedValue, 1, WM_UI_DEVICE_PERMISSION_CHECKED, 7, 0},
      {"exam query 1987", WM_HUB_EXAM_QUERY_RESULT, 4, 1987, 0, WM_UI_EXAM_PAGE, 4, 1987},
      {"exam query 1991", WM_HUB_EXAM_QUERY_RESULT, 4, 1991, 0, WM_UI_EXAM_OPEN, 4, 1991},
      {"event templates to the window", WM_HUB_EVENT_TEMPLATE_FIN, 6, namedValue, 1, WM_UI_EVENT_TEMPLATES, 6, namedValue},
      {"minute play to the cell", WM_HUB_PLAY_MIN_STOP, static_cast<WPARAM>(namedValue), 8, 1, WM_UI_MINUTE_PLAY_STOPPED,
       static_cast<WPARAM>(namedValue), 8},
  };
  for (const ChosenRoute& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset empties every slot, so it has to come before the main window and the dialog slot
    // are set for this case.
    ResetAppContext();
    GetAppContext()->hMainWnd = main.hwnd();
    GetAppContext()->hBlackArriveDlg = slot.hwnd();
    for (RecordingTarget* target : {&main, &named, &slot}) target->Clear();
    hub().Emit(c.id, c.wParam, c.lParam);
    RelayPump();
    RecordingTarget& wanted = c.target == 0 ? main : c.target == 1 ? named : slot;
    ASSERT_EQ(wanted.received().size(), 1u);
    EXPECT_EQ(wanted.received()[0].msg, c.ui);
    EXPECT_EQ(wanted.received()[0].wParam, c.wantW);
    EXPECT_EQ(wanted.received()[0].lParam, c.wantL);
    // The three counts together must be 1, which rules out a second copy reaching a window that
    // was not chosen.
    EXPECT_EQ(main.received().size() + named.received().size() + slot.received().size(), 1u);
  }
}

TEST_F(FrontdeskRelayTest, RecordRoutesReadTheRecordWhileItIsSent) {
  RecordingTarget main;
  RecordingTarget named;
  GetAppContext()->hMainWnd = main.hwnd();
  const RelayValueWindow manager{41, VexHandleValue(named.hwnd())};
  hub().EmitRecords(WM_HUB_HUMAN_STORE_MANAGER_RSP, &manager, sizeof(manager), nullptr, 0);
  // No pump comes before this check, so the message was sent while the record was still valid, as
  // the name of the test asks.
  ASSERT_EQ(named.received().size(), 1u);
  EXPECT_EQ(named.received()[0].msg, WM_UI_HUMAN_STORE_MANAGERS);
  EXPECT_EQ(named.received()[0].wParam, 41u);

  // The cash list count is posted as a number read from the record's text:
  // nothing of the record is needed once the notification returned.
  RelayValueWindowCount view{5, VexHandleValue(named.hwnd()), "27"};
  // Drops the store manager message, so the next check for an empty list concerns the cash list
  // alone.
  named.Clear();
  hub().EmitRecords(WM_HUB_VIEW_CASH_LIST_RSP, &view, sizeof(view), nullptr, 0);
  EXPECT_TRUE(named.received().empty());
  RelayPump();
  ASSERT_EQ(named.received().size(), 1u);
  EXPECT_EQ(named.received()[0].msg, WM_UI_CASH_VIEW_LIST);
  EXPECT_EQ(named.received()[0].wParam, 5u);
  // The text "27" of the record arrives as the number 27 in lParam.
  EXPECT_EQ(named.received()[0].lParam, 27);

  // Without a record the cash information still reaches the main window, with 0.
  hub().Emit(WM_HUB_CASH_INFO_RSP, 0, 3);
  ASSERT_EQ(main.received().size(), 1u);
  EXPECT_EQ(main.received()[0].msg, WM_UI_CASH_INFO);
  EXPECT_EQ(main.received()[0].wParam, 0u);

  const RelayUnreadCounts counts{3, 4};
  // The counts travel as the second record, with none in the first place.
  hub().EmitRecords(WM_HUB_PROJECT_ANGLE_RSP, nullptr, 0, &counts, sizeof(counts));
  EXPECT_EQ(GetAppContext()->nAuditUnreadCount, 3);
  EXPECT_EQ(GetAppContext()->nEventUnreadCount, 4);
  // Only the last message is looked at, because the main window still holds the cash information
  // from before.
  EXPECT_EQ(main.received().back().msg, WM_UI_UNREAD_COUNT);
}

// Follows the pending count through both outcomes: it is 0 at once when queuing fails, and 1 until
// the pump when it succeeds.
TEST_F(FrontdeskRelayTest, APostedCopyIsFreedWhenItCannotBeQueued) {
  RecordingTarget target;
  const int record[2] = {1, 2};
  CMsgRecver detached;  // no window: nothing can be queued to it
  // The record is passed by address in wParam together with its size; lParam is 0 and has size 0.
  detached.PostLater(target.hwnd(), WM_UI_CASH_SKU, reinterpret_cast<WPARAM>(record), 0, sizeof(record), 0);
  EXPECT_EQ(detached.PendingDeliveries(), 0u);

  CMsgRecver::GetInstance()->PostLater(target.hwnd(), WM_UI_CASH_SKU, reinterpret_cast<WPARAM>(record), 0,
                                       sizeof(record), 0);
  EXPECT_EQ(CMsgRecver::GetInstance()->PendingDeliveries(), 1u);
  RelayPump();
  EXPECT_EQ(CMsgRecver::GetInstance()->PendingDeliveries(), 0u);
  ASSERT_EQ(target.received().size(), 1u);
  // Only the addresses are compared. The delivery is no longer pending at this point, so the copy
  // must not be read.
  EXPECT_NE(target.received()[0].wParam, reinterpret_cast<WPARAM>(record)) << "the copy is passed, not the record";
}

TEST_F(FrontdeskRelayTest, TheOrganisationReadyNotificationPostsTwoMessagesInOrder) {
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  hub().Emit(WM_HUB_GROUP_LIST_READY, 1, 2);
  // Neither message may arrive during the notification; both wait in the queue and keep their
  // order there.
  EXPECT_TRUE(main.received().empty());
  RelayPump();
  ASSERT_EQ(main.received().size(), 2u);
  EXPECT_EQ(main.received()[0].msg, WM_UI_ORG_REFRESHING);
  EXPECT_EQ(main.received()[1].msg, WM_UI_ORG_TREE_READY);
}

}  // namespace
