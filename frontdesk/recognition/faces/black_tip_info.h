#pragma once
// The face-user detail key a pushed face arrival asks with: the query
// record of the face-user detail (list kind, user id, reply window), set
// to the blacklist kind (4) and zeros until the message fills it. A reply
// window of 0 sends the answer to the main window.
#include <apigate/face_list_api.h>

#include <cstring>

struct BlackTipInfo : SdkFaceUserParam {
  static constexpr int32_t kBlacklistKind = 4;
  BlackTipInfo() {
    std::memset(static_cast<SdkFaceUserParam*>(this), 0, sizeof(SdkFaceUserParam));
    store_id = kBlacklistKind;
  }
};
static_assert(sizeof(BlackTipInfo) == 40);
