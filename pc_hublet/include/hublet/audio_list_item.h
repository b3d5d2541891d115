#pragma once
// An item of the in-store listening audio list as the player module takes
// it (StartAudioWindow, AppendAudioPlay): the web-API client's recording
// record, so an item of the list is handed on as it came
// (`SdkAudioListItem clip{item};`).
#include <apigate/tymbr_api.h>

struct SdkAudioListItem : SdkTymbrAudioItem {};
static_assert(sizeof(SdkAudioListItem) == 1420);
