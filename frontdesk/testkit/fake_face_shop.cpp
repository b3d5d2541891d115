// The face shop's caches and requests on the fake business layer.
#include <vexor/base/text.h>

#include "testkit/fake_hublet.h"

// Looks up cachedSnapshots by category and local id together, so the same local id may exist in
// several categories. Returns 0 on a miss and leaves out alone.
int FakeMain::FindMsg2(int category, int localId, SdkMsgImageInfo* out) {
  fakehub::RecordCall("HubletMain.FindMsg2");
  const auto found = cachedSnapshots.find({category, localId});
  if (found == cachedSnapshots.end()) return 0;
  if (out) *out = found->second;
  return 1;
}

int FakeMain::GetFacePrivacySetting(int which) {
  const auto found = facePrivacy.find(which);
  // A value preset for this setting wins. Without one, the answer comes from fakehub::Result under
  // the method's name, which does not include the setting number.
  return found == facePrivacy.end() ? fakehub::Result<int>("HubletMain.GetFacePrivacySetting") : found->second;
}

int FakeMain::GetFaceUserDetailData(const char* userId, SdkFaceUserDetailInfo* detail, SdkFaceConsumptionInfo* record,
                                    std::vector<SdkFaceTagItem>* tags) {
  fakehub::RecordCall("HubletMain.GetFaceUserDetailData");
  const auto found = faceCustomers.find(userId ? userId : "");
  // An unknown customer becomes a blank FaceShopCustomer, so the outputs are overwritten with
  // empty data and don't keep values from an earlier customer. The return value is 0 either way.
  const FaceShopCustomer customer = found == faceCustomers.end() ? FaceShopCustomer{} : found->second;
  if (detail) *detail = customer.detail;
  if (record) *record = customer.consumption;
  if (tags) *tags = customer.tags;
  return 0;
}

// Notes the query together with its force flag and delivers no data. What GetFaceUserDetailData
// returns comes from faceCustomers, which a test fills itself.
int FakeMain::GetFaceUserDetail(const SdkFaceUserParam* query, int force) {
  fakehub::RecordCall("HubletMain.GetFaceUserDetail");
  if (query) faceDetailRequests.emplace_back(*query, force);
  return 0;
}

void FakeMain::GetFaceUserLikeData(const char*, std::vector<SdkFaceUserLikeItem>* out) {
  if (out) *out = faceLikes;
}

int FakeMain::GetFaceUserLike(const SdkFaceUserLikeParam* request) {
  fakehub::RecordCall("HubletMain.GetFaceUserLike");
  if (request) faceLikeRequests.push_back(*request);
  return 0;
}

int FakeMain::MergeFaceUser(const char* firstUser, const char* secondUser) {
  fakehub::RecordCall("HubletMain.MergeFaceUser");
  faceMerges.emplace_back(firstUser ? firstUser : "", secondUser ? secondUser : "");
  return 0;
}

// Filters the shared guide list by store and keeps its order. The output is cleared first, so a
// store without guides yields an empty list.
void FakeMain::GetFaceUserGuideData(int storeId, std::vector<SdkFaceUserGuideInfo>* out) {
  if (!out) return;
  out->clear();
  for (const SdkFaceUserGuideInfo& guide : faceGuides) {
    if (guide.store_id == storeId) out->push_back(guide);
  }
}

int FakeMain::GetFaceUserGuide(int storeId) {
  // The store id is part of the recorded text, so a test looks for "HubletMain.GetFaceUserGuide
  // 12" and not the bare name.
  fakehub::RecordCall("HubletMain.GetFaceUserGuide " + std::to_string(storeId));
  return 0;
}

// Bindings go to guideBindings and do not feed back into faceGuides.
int FakeMain::SetFaceUserGuide(const SdkFaceUserGuideInfo* guide) {
  fakehub::RecordCall("HubletMain.SetFaceUserGuide");
  if (guide) guideBindings.push_back(*guide);
  return 0;
}

int FakeMain::SetFaceUserVip(const SdkFaceUserVipParam* vip) {
  fakehub::RecordCall("HubletMain.SetFaceUserVip");
  if (vip) vipRequests.push_back(*vip);
  return 0;
}

void FakeMain::GetFaceUserTagData(std::vector<SdkFaceTagItem>* out) {
  if (out) *out = companyFaceTags;
}

int FakeMain::SetFaceUserTag(std::vector<SdkFaceTagItem> tags) {
  fakehub::RecordCall("HubletMain.SetFaceUserTag");
  faceTagRequests.push_back(std::move(tags));
  return 0;
}
