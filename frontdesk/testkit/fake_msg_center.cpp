// The message centre's caches and requests on the fake business layer.
#include <algorithm>

#include "testkit/fake_hublet.h"

int FakeMain::GetMsgSetting(int category) {
  const auto found = msgDays.find(category);
  return found == msgDays.end() ? 0 : found->second;
}

int FakeMain::PullMsg(int category) {
  fakehub::RecordCall("HubletMain.PullMsg " + std::to_string(category));
  return 0;
}

int FakeMain::UpdateMsgState(const SdkMsgInfo* message) {
  fakehub::RecordCall("HubletMain.UpdateMsgState " + std::to_string(message ? message->local_id : -1));
  return 0;
}

int FakeConfig::GetMsgFilter(MsgFilterSetting* out) {
  if (!out) return 0;
  *out = MsgFilterSetting{};
  auto* groups = reinterpret_cast<MsgFilterGroup*>(out);
  const size_t count = sizeof(MsgFilterSetting) / sizeof(MsgFilterGroup);
  for (size_t i = 0; i < count; ++i) {
    const bool shielded = std::find(shieldedMsgGroups.begin(), shieldedMsgGroups.end(), static_cast<int>(i)) !=
                          shieldedMsgGroups.end();
    groups[i].push_on = shielded ? 0 : 1;
  }
  return 0;
}
