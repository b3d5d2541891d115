// The human-alarm page's alarm tab, row actions: the detail, offline and
// batch handling, creating an event, looking up how an alarm was dealt
// with, and the answers to each.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <filesystem>

#include "alarms/human_alarms/human_alarm_detail_show.h"
#include "alarms/human_alarms/human_alarm_marked_picture.h"
#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_deal_dlgs.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/snapshots/snap_shot_dlg.h"

// Copies the header box's state to the BtnChoose box of each row in the list; a row without that
// box is skipped.
void CHumanAlarm_AppPage::OnSelectAllAlarms(DirectUICore::TNotifyUI& msg) {
  auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  if (!all || !list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    if (auto* choose = row ? dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"BtnChoose")) : nullptr)
      choose->SetCheck(all->GetCheck(), false);
  }
}

// Shared by the row's video button and OnAlarmInfo. The player is asked for the play state of the
// alarm's own channel first: 3 or 4 gives a notice and no detail. Without a player the state
// counts as 0, so the detail still opens.
void CHumanAlarm_AppPage::ShowAlarmDetail(const SdkHumanAlarmInfo& alarm) {
  PlayWndInfo state{};
  HubletQzSdk* player = GetQzSdkPtr();
  const int playState =
      player ? player->GetChannelPlayState(alarm.store_id, alarm.device_auto_id, alarm.channel_id, &state) : 0;
  if (playState == 3 || playState == 4) {
    ShowNotifyMsg(LangText("STRING_DEV_POLL_TIP_VCP"), OwnerWindow());
    return;
  }
  human_alarm::ShowDetail(OwnerWindow(), alarm);
}

// The sender's tag is the alarm id that FillAlarmRow put there, and the id is looked up in the
// page now held. An id that is no longer on it does nothing.
void CHumanAlarm_AppPage::OnVideo(DirectUICore::TNotifyUI& msg) {
  if (const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()))) ShowAlarmDetail(*alarm);
}

void CHumanAlarm_AppPage::OnDeal(DirectUICore::TNotifyUI& msg) {
  const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()));
  if (alarm) COfflineProcessDlg::Show(OwnerWindow(), {alarm->id});
}

// Gathers the ids from the tags of the ticked boxes, so it reaches only rows of the page in the
// list. With nothing ticked no dialog opens.
void CHumanAlarm_AppPage::OnBatchDeal(DirectUICore::TNotifyUI&) {
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarm"));
  std::vector<int32_t> ids;
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    auto* choose = row ? dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"BtnChoose")) : nullptr;
    if (choose && choose->GetCheck()) ids.push_back(static_cast<int32_t>(choose->GetTag()));
  }
  if (!ids.empty()) COfflineProcessDlg::Show(OwnerWindow(), ids);
}

void CHumanAlarm_AppPage::OnLookUp(DirectUICore::TNotifyUI& msg) {
  const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()));
  if (!alarm) return;
  if (HubletMain* main = GetMainPtr()) main->LookHumanAlarmDeal(alarm->id);
}

// Sends only the widget check. The alarm id travels in nCaller2, and OnWidgetState reads it back
// from the answer to know which alarm the event is for.
void CHumanAlarm_AppPage::OnCreateEvent(DirectUICore::TNotifyUI& msg) {
  const SdkHumanAlarmInfo* alarm = FindAlarm(static_cast<int>(msg.sender->GetTag()));
  if (!alarm) return;
  SdkStoreWidgetParam check{};
  check.nStoreId = alarm->store_id;
  check.nWidgetId = kEventWidget;
  check.anCaller1[0] = 30;
  check.anCaller1[1] = 2;
  check.anCaller1[2] = 0;
  check.nIsWidgetExpired = 0;
  check.nCaller2 = alarm->id;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->CheckStoreWidget(&check);
}

LRESULT CHumanAlarm_AppPage::OnWidgetState(WPARAM, LPARAM lParam, bool& handled) {
  // While the page is hidden, handled stays as the caller set it and nothing is done; the other
  // answers below begin the same way.
  if (!RootShown()) return 0;
  handled = true;
  const auto* check = reinterpret_cast<const SdkStoreWidgetParam*>(lParam);
  if (!check) return 0;
  SdkHumanAlarmDeal deal{};
  deal.reserved = 1;
  deal.alarm_id = check->nCaller2;
  deal.deal_way = kHumanAlarmDealByEvent;
  CSnapShotDlg::Show(OwnerWindow());
  if (CSnapShotDlg* snapshot = CSnapShotDlg::Get()) {
    if (::IsWindowVisible(snapshot->GetHWND())) snapshot->HideAndClear();
  }
  const SdkHumanAlarmInfo* alarm = FindAlarm(deal.alarm_id);
  if (!alarm) return 0;
  // FindAlarm points into alarmEntry_, which a list answer handled during the SendMessageW below
  // would replace, so the record is copied first.
  const SdkHumanAlarmInfo copy = *alarm;
  // The row's tile fetched the picture off this thread; the framed copy is
  // made from it here. Without it the main window uses the plain picture.
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetHumanPicPath() : std::string();
  const std::string picture = folder + std::to_string(copy.id) + ".jpg";
  const std::string marked = folder + std::to_string(copy.id) + "_1.jpg";
  std::error_code unreadable;
  // Alarm 57 has its plain picture in 57.jpg and the framed one in 57_1.jpg. The framed file is
  // made once, and only when the plain one is there. The error_code overload reports an unreadable
  // path as false instead of throwing.
  if (!folder.empty() && std::filesystem::exists(picture, unreadable) && !std::filesystem::exists(marked, unreadable))
    human_alarm::SaveMarkedAlarmPicture(picture, marked, copy);
  AppContext* context = GetAppContext();
  // SendMessageW returns only after the main window has handled the message, which is why pointers
  // to the two locals can be passed.
  if (context && context->hMainWnd)
    ::SendMessageW(context->hMainWnd, WM_UI_HUMAN_ALARM_SNAPSHOT, reinterpret_cast<WPARAM>(&copy),
                   reinterpret_cast<LPARAM>(&deal));
  return 0;
}

// A nonzero wParam is a failure, and the way of dealing picks its text; a missing record counts as
// way 0, the offline one. On success the page is queried again, so that the rows show the new
// state.
LRESULT CHumanAlarm_AppPage::OnDealt(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  const auto* deal = reinterpret_cast<const SdkHumanAlarmDeal*>(lParam);
  const int wayOfDeal = deal ? deal->deal_way : 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText(wayOfDeal != 0 ? "STRING_HUMAN_CREATEEV_TIP_DTL" : "STRING_HUAMN_OFFLINEPRO_TIP_DTL"));
    return 0;
  }
  // Only offline handling has this dialog open; after a failure it stays open because the method
  // has returned above.
  if (wayOfDeal == 0) COfflineProcessDlg::CloseOpen();
  QueryAlarms();
  return 0;
}

// Answers OnLookUp. A deal made offline is shown at once, while one made by an event first needs
// the event's detail, and OnEventDetail then opens the dialog.
LRESULT CHumanAlarm_AppPage::OnDealView(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  const auto* deal = reinterpret_cast<const SdkHumanAlarmDeal*>(lParam);
  if (wParam != 0 || !deal) {
    ShowNotifyMsg(LangText("STRING_HUMAN_CONTENT_TIP_DTL"));
    return 0;
  }
  // Kept in the page because the event's detail arrives in a later message, which completes this
  // same record.
  lookedDeal_ = *deal;
  if (lookedDeal_.deal_way == kHumanAlarmDealByEvent) {
    // The event id is held as text; strtol gives 0 when it does not start with a number.
    if (HubletDevice* device = GetDevicePtr())
      device->GetEventDetail(static_cast<int>(std::strtol(vexbase::FieldText(lookedDeal_.event_id).c_str(), nullptr, 10)));
    return 0;
  }
  CProcessResultDlg::Show(OwnerWindow(), lookedDeal_);
  return 0;
}

// Second half of a look-up begun in OnDealView: it relies on lookedDeal_ still holding that deal
// and adds the value from lParam before showing it.
LRESULT CHumanAlarm_AppPage::OnEventDetail(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_HUMAN_CONTENT_TIP_DTL"));
    return 0;
  }
  lookedDeal_.reserved = static_cast<int32_t>(lParam);
  CProcessResultDlg::Show(OwnerWindow(), lookedDeal_);
  return 0;
}

// The record comes with the message and not from alarmEntry_, so the alarm need not be on the page
// in the list.
LRESULT CHumanAlarm_AppPage::OnAlarmInfo(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  // A refused answer still carries a record, an empty one: it opens nothing.
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_HUMAN_CONTENT_TIP_DTL"), OwnerWindow());
    return 0;
  }
  if (const auto* alarm = reinterpret_cast<const SdkHumanAlarmInfo*>(lParam)) ShowAlarmDetail(*alarm);
  return 0;
}
