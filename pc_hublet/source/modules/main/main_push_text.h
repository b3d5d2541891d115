#pragma once
// How a pushed message of kind 2 is shown: by its sub-type and the filter,
// it is kept or dropped, may get a display text (written into the message)
// and names the picture that goes with it.
#include <apigate/message_records.h>
#include <apigate/sdk_records.h>

#include <string>

struct PushVerdict {
  bool keep = false;
  int pictureKind = 0;     // 0: no picture entry
  std::string pictureUrl;  // set whenever pictureKind is
};

// Looks a store up in the registry; true with a copy in out.
using PushStoreLookup = bool (*)(int storeId, SdkStoreInfo* out);

PushVerdict JudgePushedMessage(const MsgFilterSetting& filter, SdkMsgInfo* message, PushStoreLookup findStore);

// The human-alarm text's time: "2024年01月02日03时04分05秒" from
// "2024-01-02 03:04:05"; empty when the time does not read.
std::string AlarmTimeText(const std::string& time);
