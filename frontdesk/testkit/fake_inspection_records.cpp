/*
 * Answers store event, exam template and signed-url calls from prepared data and keeps copies of
 * what was asked. Most answers return directly, but exam template details arrive later as a
 * message posted to the notify window.
 */
#include <apigate/event_records.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeQzSdk::CreateStoreEvent(const SdkStoreEventInfo* event) {
  fakehub::RecordCall("HubletQzSdk.CreateStoreEvent");
  if (event) storeEvents.push_back(*event);
  return 0;
}

int FakeQzSdk::GetExamTemplateDetails(int first, int, int, int fourth) {
  fakehub::RecordCall("HubletQzSdk.GetExamTemplateDetails");
  templateDetailRequests.emplace_back(first, fourth);
  const auto found = templateDetails.find(first);
  const HWND relay = FakeHublet::Get().NotifyWindow();
  // With no details prepared or no notify window, the request is kept but no message follows.
  if (found == templateDetails.end() || !relay) return 0;
  SdkResult result{};
  result.nExtra = fourth;
  // The message carries only pointers, so the answer is stored in a member first; locals would be
  // gone before the window handles it.
  auto& [answerResult, answerDetails] = templateDetailAnswers.emplace_back(result, found->second);
  PostMessageW(relay, WM_HUB_EXAM_TEMPLATE_DETAILS_RSP, reinterpret_cast<WPARAM>(&answerResult),
               reinterpret_cast<LPARAM>(&answerDetails));
  return 0;
}

int FakeQzSdk::BatchSignedUrl(std::vector<std::string>* urls, uint8_t request, int) {
  fakehub::RecordCall("HubletQzSdk.BatchSignedUrl");
  if (!urls) return 0;
  // A non-zero request takes the urls in; zero overwrites the same list with the prepared signed
  // ones.
  if (request != 0) {
    signedUrlRequests.push_back(*urls);
  } else {
    *urls = signedUrls;
  }
  return 0;
}

int FakeDevice::GetTopEventTempleIds(std::vector<int>* out) {
  fakehub::RecordCall("HubletDevice.GetTopEventTempleIds");
  std::vector<int> ids;
  for (const EventTempleItem& item : templateItems) {
    // An item with id 7, template 7 and parent 0 is a top one; id 8 in template 7 is not.
    const bool top = item.nParentId == 0 && item.nId == item.nTemplateId;
    if (top && std::find(ids.begin(), ids.end(), item.nId) == ids.end()) ids.push_back(item.nId);
  }
  if (out) *out = ids;
  return static_cast<int>(ids.size());
}

int FakeDevice::GetEventTempleItems(int templateId, int, std::vector<EventTempleItem>* out) {
  fakehub::RecordCall("HubletDevice.GetEventTempleItems");
  if (!out) return 0;
  out->clear();
  for (const EventTempleItem& item : templateItems) {
    if (item.nTemplateId == templateId) out->push_back(item);
  }
  return 0;
}
