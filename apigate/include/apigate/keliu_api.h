#pragma once
// The customer-flow requests (request group 10): the keep-alive of a store
// and today's daily counts of a set of stores.
#include <cstdint>

#include "apigate/export.h"

enum KeliuMessageId : int {
  SDKMSG_KELIU_LIVING = 2381,         // SdkResult, nExtra = the store id
  SDKMSG_GET_KELIU_MSG = 2382,        // SdkResult, first
  SDKMSG_GET_KELIU_MSG_ITEM = 2383,   // SdkKeliuMsgItem per store (code 0)
};

struct SdkKeliuMsgItem {
  int32_t store_id;
  int32_t entry_count;
  int32_t pass_count;
  char date[16];
};

extern "C" {

APIGATE_API int Sdk_Keliu_Living(int storeId);
// storeIds: decimal ids joined with ","; null is refused with -1.
APIGATE_API int Sdk_Get_Keliu_Msg(const char* storeIds);

}  // extern "C"
