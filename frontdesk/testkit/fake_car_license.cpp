// The plate lists on the fake business layer.
#include "testkit/fake_hublet.h"

int FakeMain::GetCheliuListData(SdkCheliuListPage* paging, std::vector<SdkCheliuRecordInfo>* out, int second) {
  const int list = second ? 1 : 0;
  if (paging) *paging = plateListPaging[list];
  if (out) *out = plateListRecords[list];
  return static_cast<int>(plateListRecords[list].size());
}

int FakeMain::GetCheliuList(const SdkCheliuListParam* query, const char* deviceLaneIds) {
  fakehub::RecordCall("HubletMain.GetCheliuList " + std::string(deviceLaneIds ? deviceLaneIds : "-"));
  if (query) plateListQueries.push_back(*query);
  return 0;
}
