/*
 * Passes plan notifications and customer-flow records on to the code that keeps them.
 * HandleStoreDutyNotice sorts by message id: wParam carries the result with its code and plan id,
 * lParam a page or plan record where there is one. Successful answers update StoreKeepData first
 * and then the plan editor, which may not exist; refusals end in a message box.
 */
#include "alarms/store_duty_relay.h"

#include <apigate/keliu_api.h>
#include <apigate/sdk_result.h>
#include <apigate/store_keep_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/wm_hub_ids.h>

#include "alarms/store_keep_data.h"
#include "alarms/store_keep_set_dlg.h"
#include "base/stores/keliu_logic.h"
#include "base/notify_boxes.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

const SdkResult* StoreDutyResult(WPARAM wParam) { return reinterpret_cast<const SdkResult*>(wParam); }
// A missing result counts as failure with code 1, so the handlers that test the code never take it
// for success.
int StoreDutyCode(WPARAM wParam) { return StoreDutyResult(wParam) ? StoreDutyResult(wParam)->nCode : 1; }
int StoreDutyPlanId(WPARAM wParam) { return StoreDutyResult(wParam) ? StoreDutyResult(wParam)->nExtra : 0; }

// Owner window for the message boxes; null while no editor exists.
HWND StoreDutyEditorWindow() {
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  return editor ? editor->GetHWND() : nullptr;
}

// A refused switch puts the row back to the state the plan data holds and
// says so: the click had already moved it.
void StoreDutyStateAnswer(WPARAM wParam, int32_t state) {
  const int32_t planId = StoreDutyPlanId(wParam);
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  if (StoreDutyCode(wParam) == 0) {
    StoreKeepData::GetInstance()->SetPlanState(planId, state);
    if (editor) editor->SetPlanState(planId, state);
    return;
  }
  StoreKeepEntry held;
  // Nothing was written to the plan data on refusal, so it still holds the state from before the
  // click. Without an editor, or with the plan no longer held, just the message is shown.
  if (editor && StoreKeepData::GetInstance()->GetPlan(planId, &held)) editor->SetPlanState(planId, held.plan.nPlanStatus);
  ShowNotifyMsg(GetErrorCodeText(StoreDutyCode(wParam)), StoreDutyEditorWindow());
}

void StoreDutyModifyAnswer(WPARAM wParam, LPARAM lParam) {
  const auto* record = reinterpret_cast<const SdkPlanInfo*>(lParam);
  if (StoreDutyCode(wParam) != 0) {
    ShowNotifyMsg(GetErrorCodeText(StoreDutyCode(wParam)), StoreDutyEditorWindow());
    return;
  }
  if (!record) return;
  // The device list is asked for anew after a change; its answer comes back through
  // WM_HUB_PLAN_DEVICE_LIST_RSP and LoadPlanChannels.
  if (HubletMain* main = GetMainPtr()) main->GetPlanDeviceList(record->nPlanId);
  StoreKeepData::GetInstance()->SetPlanTime(*record);
  if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) editor->SetPlanTime(*record);
}

}  // namespace

bool HandleStoreDutyNotice(unsigned id, WPARAM wParam, LPARAM lParam) {
  StoreKeepData* data = StoreKeepData::GetInstance();
  switch (id) {
    case WM_HUB_PLAN_LIST_FIN:
      data->SetPlans();
      return true;
    case WM_HUB_MOTION_LIST_NTF:
      if (const auto* page = reinterpret_cast<const MotionPage*>(lParam)) data->UpdatePlan(*page);
      return true;
    case WM_HUB_MOTION_LIST_RSP:
      // The notice brings just the plan id; LoadPlanPictures fetches the pictures themselves.
      if (StoreDutyResult(wParam)) data->LoadPlanPictures(StoreDutyPlanId(wParam));
      return true;
    case WM_HUB_RECV_USER_LIST_RSP:
      StoreDutyUserListArrived();
      return true;
    case WM_HUB_PLAN_DEVICE_LIST_RSP:
      if (StoreDutyResult(wParam)) data->LoadPlanChannels(StoreDutyPlanId(wParam));
      return true;
    case WM_HUB_OPEN_PLAN_RSP:
      // In nPlanStatus 0 stands for an open plan and 1 for a closed one.
      StoreDutyStateAnswer(wParam, 0);
      return true;
    case WM_HUB_CLOSE_PLAN_RSP:
      StoreDutyStateAnswer(wParam, 1);
      return true;
    case WM_HUB_MODIFY_PLAN_RSP:
      StoreDutyModifyAnswer(wParam, lParam);
      return true;
    case WM_HUB_CREATE_PLAN_RSP:
      if (StoreDutyCode(wParam) != 0) {
        ShowNotifyMsg(GetErrorCodeText(StoreDutyCode(wParam)), StoreDutyEditorWindow());
      } else if (HubletMain* main = GetMainPtr()) {
        // The new plan is not added here: the list is asked for again, and SetPlans then adds the
        // plans it does not hold yet.
        main->GetPlanList();
      }
      return true;
    case WM_HUB_DELETE_PLAN_RSP:
      if (StoreDutyCode(wParam) != 0) {
        ShowNotifyMsg(GetErrorCodeText(StoreDutyCode(wParam)), StoreDutyEditorWindow());
      } else {
        // RemovePlan also tells the listener, so the editor is not called from here.
        data->RemovePlan(StoreDutyPlanId(wParam));
      }
      return true;
    default:
      // False leaves other messages to the caller.
      return false;
  }
}

void StoreDutyUserListArrived() {
  if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) editor->InitRoleList();
}

void StoreDutyFlowArrived(WPARAM wParam) {
  const auto* record = reinterpret_cast<const SdkKeliuMsgItem*>(wParam);
  if (record) CKeliuLogic::GetInstance()->OnFlowMessage(*record);
}
