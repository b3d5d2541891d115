// The loss-prevention part of the fake business layer.
#include <string>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeMain::GetAbnormalList(std::vector<SdkCashAbnormalItem>* out) {
  fakehub::RecordCall("HubletMain.GetAbnormalList");
  if (out) *out = abnormalKinds;
  return static_cast<int>(abnormalKinds.size());
}

int FakeMain::MarkTradeCorrectAll(const char* exceptionIds) {
  fakehub::RecordCall("HubletMain.MarkTradeCorrectAll");
  markedVerdicts.emplace_back(exceptionIds ? exceptionIds : "");
  return 0;
}
