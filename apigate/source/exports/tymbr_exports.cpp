// The exports of the in-store listening lists (group 14): each copies its
// arguments into the blocks of one message and posts it without dropping an
// older request of the same command.
#include "apigate/tymbr_api.h"
#include "exports/export_support.h"

extern "C" {

int Sdk_Tymbr_AudioList(const SdkTymbrAudioListParam* query) {
  if (query == nullptr) return -1;
  return PostRequestMessage(requestgroup::kTymbr, tymbrcmd::kAudioList, false,
                            [&] { return Blocks{RecordBlock(query), nullptr}; });
}

int Sdk_Tymbr_BindList(const char* storeId, int value) {
  if (storeId == nullptr) return -1;
  return PostRequestMessage(requestgroup::kTymbr, tymbrcmd::kBindList, false,
                            [&] { return Blocks{NewTextBlock(storeId), NewIntBlock(value)}; });
}

}  // extern "C"
