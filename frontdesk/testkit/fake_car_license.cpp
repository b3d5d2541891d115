// The plate lists on the fake business layer.
#include "testkit/fake_hublet.h"

#include <cstring>
#include <string>

// Any nonzero `second` picks list 1 and zero picks list 0. Both outputs are optional, and the
// record count is returned even when `out` is null.
int FakeMain::GetCheliuListData(SdkCheliuListPage* paging, std::vector<SdkCheliuRecordInfo>* out, int second) {
  const int list = second ? 1 : 0;
  if (paging) *paging = plateListPaging[list];
  if (out) *out = plateListRecords[list];
  return static_cast<int>(plateListRecords[list].size());
}

int FakeMain::GetCheliuList(const SdkCheliuListParam* query, const char* deviceLaneIds) {
  // A null lane list is logged as "-", which tells it from an empty one.
  fakehub::RecordCall("HubletMain.GetCheliuList " + std::string(deviceLaneIds ? deviceLaneIds : "-"));
  if (query) plateListQueries.push_back(*query);
  return 0;
}

int FakeMain::GetCheliuTagListData(std::vector<SdkCheliuTagInfo>* out) {
  fakehub::RecordCall("HubletMain.GetCheliuTagListData");
  if (out) *out = plateTags;
  return static_cast<int>(plateTags.size());
}

void FakeMain::GetCheliuListItem(const char* recordId, std::vector<SdkCheliuTagInfo>* out) {
  if (!out) return;
  out->clear();
  // strnlen stops at the end of the field, so an id that fills it without a terminator is still
  // read within bounds. A null record id matches nothing.
  for (const SdkCheliuTagInfo& tag : plateBindings)
    if (recordId && std::string(tag.id, strnlen(tag.id, sizeof(tag.id))) == recordId) out->push_back(tag);
}
