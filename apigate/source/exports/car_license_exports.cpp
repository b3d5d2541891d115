// The exports of the licence-plate and customer-flow requests: each copies
// its arguments into the blocks of one message and posts it without
// dropping an older request of the same command.
#include "apigate/car_license_api.h"
#include "apigate/keliu_api.h"
#include "exports/export_support.h"

namespace {

// Goes in as replacePending for the plate group and the customer-flow group alike.
constexpr bool kCarLicenseKeeps = false;

// A null pointer never reaches NewTextBlock; the message simply carries no block in that place.
void* OptionalText(const char* text) { return text != nullptr ? NewTextBlock(text) : nullptr; }

// The builder runs inside PostRequestMessage, after the manager was found and within its try
// block. So nothing is allocated without a manager, an exception while building becomes -1, and
// the lambdas may capture the arguments by reference because they run before the export returns.
template <typename BuildBlocks>
int PostPlate(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kCarLicense, command, kCarLicenseKeeps, build);
}

// For requests without arguments: both blocks stay null.
int PostPlate(int command) {
  return PostPlate(command, [] { return Blocks{}; });
}

// A required argument that is missing posts nothing.
constexpr int kRefused = -1;

}  // namespace

extern "C" {

// A refusal gives -1, the same value as a missing manager, so the caller cannot tell the two
// apart.
int Sdk_Get_Cheliu_ParingName(int storeId, const char* plateCameraId) {
  if (plateCameraId == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kGetParkingName,
                   [&] { return Blocks{NewIntBlock(storeId), NewTextBlock(plateCameraId)}; });
}

int Sdk_Set_Cheliu_ParingName(int parkingId, const char* alias) {
  if (alias == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kSetParkingName, [&] { return Blocks{NewIntBlock(parkingId), NewTextBlock(alias)}; });
}

int Sdk_Get_Cheliu_Inspection_List(int storeId, const char* deviceId) {
  if (deviceId == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kGetInspectionList,
                   [&] { return Blocks{NewIntBlock(storeId), NewTextBlock(deviceId)}; });
}

// Null is accepted here: the message is still posted, with both blocks null.
int Sdk_Get_Cheliu_Devlist(const char* storeIds) {
  return PostPlate(carlicensecmd::kGetPlateCameras, [&] { return Blocks{OptionalText(storeIds), nullptr}; });
}

int Sdk_Get_Cheliu_Packlist(const char* storeIds) {
  return PostPlate(carlicensecmd::kGetParkingList, [&] { return Blocks{OptionalText(storeIds), nullptr}; });
}

int Sdk_Get_Cheliu_Taglist() { return PostPlate(carlicensecmd::kGetTagList); }

// The id is not checked: zero and negative values are posted as they are.
int Sdk_Del_Cheliu_Tag(int tagId) {
  return PostPlate(carlicensecmd::kDelTag, [&] { return Blocks{NewIntBlock(tagId), nullptr}; });
}

int Sdk_Add_Cheliu_Tag(const char* tagName) {
  if (tagName == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kAddTag, [&] { return Blocks{NewTextBlock(tagName), nullptr}; });
}

// The record is required and the tag list optional. The record is copied whole before the call
// returns, so the caller may reuse its own at once.
int Sdk_Bind_Cheliu_Tag(const SdkCheliuRecordInfo* record, const char* tagIds) {
  if (record == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kBindTag, [&] { return Blocks{RecordBlock(record), OptionalText(tagIds)}; });
}

int Sdk_Get_Cheliu_Filter() { return PostPlate(carlicensecmd::kGetFilter); }

int Sdk_Filter_Cheliu(int filterTime) {
  return PostPlate(carlicensecmd::kSetFilter, [&] { return Blocks{NewIntBlock(filterTime), nullptr}; });
}

// Only the query is required; a null lane list leaves the second block null.
int Sdk_Get_Cheliu_List(const SdkCheliuListParam* query, const char* deviceLaneIds) {
  if (query == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kGetRecordList,
                   [&] { return Blocks{RecordBlock(query), OptionalText(deviceLaneIds)}; });
}

int Sdk_Get_Cheliu_Play(const SdkCheliuRecordInfo* record) {
  if (record == nullptr) return kRefused;
  return PostPlate(carlicensecmd::kGetPlay, [&] { return Blocks{RecordBlock(record), nullptr}; });
}

// Calls PostRequestMessage directly because PostPlate fixes the group to the plate requests.
int Sdk_Keliu_Living(int storeId) {
  return PostRequestMessage(requestgroup::kKeliu, keliucmd::kKeepLiving, kCarLicenseKeeps,
                            [&] { return Blocks{NewIntBlock(storeId), nullptr}; });
}

// The store list is required here, while the plate camera and parking lists accept null.
int Sdk_Get_Keliu_Msg(const char* storeIds) {
  if (storeIds == nullptr) return kRefused;
  return PostRequestMessage(requestgroup::kKeliu, keliucmd::kGetDailyMsg, kCarLicenseKeeps,
                            [&] { return Blocks{NewTextBlock(storeIds), nullptr}; });
}

}  // extern "C"
