// The exports of the face and heat-map requests: each copies its arguments
// into the blocks of one message and posts it without dropping an older
// request of the same command. A required argument that is null posts
// nothing and gives -1.
#include "apigate/face_list_api.h"
#include "exports/export_support.h"

namespace {

// Turns plain C calls about faces and heat maps into messages of one request group. PostFace fixes
// the group and the keep flag, and thin helpers above it serve the common shapes: no blocks, one
// record, one number or one serial text. Exports with two arguments build their pair of blocks
// inline. The builders capture the arguments by reference, so they have to run before the export
// returns; after that the message may rely on its own blocks only.
constexpr bool kFaceKeeps = false;
constexpr int kFaceRefused = -1;

template <typename BuildBlocks>
int PostFace(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kFaceList, command, kFaceKeeps, build);
}

int PostFace(int command) {
  return PostFace(command, [] { return Blocks{}; });
}

// A null text becomes a null block, not an empty text, so a handler can tell "not given" from
// "given but empty".
void* FaceOptionalText(const char* text) { return text != nullptr ? NewTextBlock(text) : nullptr; }

template <typename Record>
int PostFaceRecord(int command, const Record* record) {
  if (record == nullptr) return kFaceRefused;
  return PostFace(command, [&] { return Blocks{RecordBlock(record), nullptr}; });
}

int PostFaceInt(int command, int value) {
  return PostFace(command, [&] { return Blocks{NewIntBlock(value), nullptr}; });
}

int PostFaceSerial(int command, const char* sn) {
  return PostFace(command, [&] { return Blocks{FaceOptionalText(sn), nullptr}; });
}

}  // namespace

extern "C" {

int Sdk_Get_FacePrivacy_Setting(int roleCheck) { return PostFaceInt(facecmd::kGetFacePrivacy, roleCheck); }

int Sdk_Get_FaceList(const SdkFaceListParam* query, const char* storeIds) {
  if (query == nullptr) return kFaceRefused;
  return PostFace(facecmd::kGetFaceList, [&] { return Blocks{RecordBlock(query), FaceOptionalText(storeIds)}; });
}

int Sdk_Have_FaceUser(const SdkFaceUserParam* request) { return PostFaceRecord(facecmd::kHaveFaceUser, request); }

int Sdk_Get_FaceStore() { return PostFace(facecmd::kGetFaceStore); }

int Sdk_Get_FacePlay(const char* deviceId, int channelId, int deviceAutoId) {
  return PostFace(facecmd::kGetFacePlay, [&] {
    // The two numbers share one block, channel first and device second. The array dies with the
    // lambda, so the block must be a copy of it.
    const int32_t ids[2] = {channelId, deviceAutoId};
    return Blocks{FaceOptionalText(deviceId), NewCopyBlock(ids, sizeof(ids))};
  });
}

int Sdk_Get_FaceUserDetai(const SdkFaceUserParam* request) {
  return PostFaceRecord(facecmd::kGetFaceUserDetail, request);
}

int Sdk_Get_FaceUserLike(const SdkFaceUserLikeParam* request) {
  return PostFaceRecord(facecmd::kGetFaceUserLike, request);
}

int Sdk_Merge_FaceUser(const char* user1, const char* user2) {
  // Both ids are required here, unlike the optional texts elsewhere: a merge with one side absent
  // has no meaning.
  if (user1 == nullptr || user2 == nullptr) return kFaceRefused;
  // The whole ids: an id cut short would merge other users.
  return PostFace(facecmd::kMergeFaceUser, [&] { return Blocks{NewTextBlock(user1), NewTextBlock(user2)}; });
}

int Sdk_Get_FaceUserGuide(int storeId) { return PostFaceInt(facecmd::kGetFaceUserGuide, storeId); }

int Sdk_Set_FaceUserGuide(const SdkFaceUserGuideInfo* guide) {
  return PostFaceRecord(facecmd::kSetFaceUserGuide, guide);
}

int Sdk_Set_FaceUserVip(const SdkFaceUserVipParam* vip) { return PostFaceRecord(facecmd::kSetFaceUserVip, vip); }

int Sdk_Get_FaceUserTag() { return PostFace(facecmd::kGetFaceUserTag); }

int Sdk_Set_FaceUserTag(int count, SdkFaceTagItem* tags) {
  // This test must come before the cast below: a count of -1 turned into size_t would ask for an
  // enormous copy.
  if (count < 1 || tags == nullptr) return kFaceRefused;
  const int posted = PostFace(facecmd::kSetFaceUserTag, [&] {
    return Blocks{NewIntBlock(count), NewCopyBlock(tags, sizeof(SdkFaceTagItem) * static_cast<size_t>(count))};
  });
  // A posted request takes the caller's array over: its items are already copied into the block,
  // so the array is freed here. It must therefore come from new[], and the caller must not touch
  // it after a result of 0. On any other result the caller still owns it.
  if (posted == 0) delete[] tags;
  return posted;
}

int Sdk_Get_HotDevice(int storeId) { return PostFaceInt(facecmd::kGetHotDevice, storeId); }

int Sdk_Get_HotArea(const char* sn) { return PostFaceSerial(facecmd::kGetHotArea, sn); }

int Sdk_Get_HotBk(const char* sn) { return PostFaceSerial(facecmd::kGetHotBk, sn); }

int Sdk_Set_HotBk(const char* sn, int id) {
  return PostFace(facecmd::kSetHotBk, [&] { return Blocks{FaceOptionalText(sn), NewIntBlock(id)}; });
}

int Sdk_Get_Hot_Keliu(const SdkHotKeliuParam* request) { return PostFaceRecord(facecmd::kGetHotKeliu, request); }

int Sdk_Get_HotPic(const SdkHotPicParam* request) { return PostFaceRecord(facecmd::kGetHotPic, request); }

int Sdk_Get_MuliHotStore() { return PostFace(facecmd::kGetMuliHotStore); }

int Sdk_GetMuliHotCad(int storeId) { return PostFaceInt(facecmd::kGetMuliHotCad, storeId); }

int Sdk_Get_MuliHotDeviceMark(int storeId) { return PostFaceInt(facecmd::kGetMuliHotDeviceMark, storeId); }

int Sdk_Set_MuliHotCad(const SdkMuliHotCadInfo* plan) { return PostFaceRecord(facecmd::kSetMuliHotCad, plan); }

int Sdk_Set_MuliHotDeviceMark(const SdkHotDeviceMarkInfo* mark, const SdkHotTransformTable* table) {
  // Only the mark is required; the table is passed on as given, null included.
  if (mark == nullptr) return kFaceRefused;
  return PostFace(facecmd::kSetMuliHotDeviceMark, [&] { return Blocks{RecordBlock(mark), RecordBlock(table)}; });
}

}  // extern "C"
