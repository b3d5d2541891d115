// The message centre's caches and requests on the fake business layer.
#include "testkit/fake_hublet.h"

// A category without an entry reads as 0, and the lookup is not recorded.
int FakeMain::GetMsgSetting(int category) {
  const auto found = msgDays.find(category);
  return found == msgDays.end() ? 0 : found->second;
}

int FakeMain::PullMsg(int category) {
  fakehub::RecordCall("HubletMain.PullMsg " + std::to_string(category));
  return 0;
}

// A null message is recorded with id -1.
int FakeMain::UpdateMsgState(const SdkMsgInfo* message) {
  fakehub::RecordCall("HubletMain.UpdateMsgState " + std::to_string(message ? message->local_id : -1));
  return 0;
}

// Without a prepared filter, out keeps the caller's values, and the result is 0 either way.
int FakeConfig::GetMsgFilter(MsgFilterSetting* out) {
  fakehub::RecordCall("HubletCfg.GetMsgFilter");
  if (out && msgFilter) *out = *msgFilter;
  return 0;
}
