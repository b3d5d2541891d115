#pragma once
// One queued request message.
#include <cstdint>

struct SdkRequest {
  int32_t nGroup;  // interface group 0-14: the class that runs the message
  int32_t nCmd;    // command code: the handler inside that class
  int32_t nSeq;    // sequence number: the message's identity in the pending list
  void* pParam1;   // parameter blocks (param_block.h), owned by the message
  void* pParam2;
};

// Releases both blocks of a message that is removed for good.
void ReleaseRequestBlocks(SdkRequest& request);
