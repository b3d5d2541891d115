#pragma once
// Preset points, PTZ control, cloud storage, signed URLs and store tags of
// the general family. Each handler is given the request's two parameter
// blocks by the command table of web_interface.cpp and reports through
// self.Notify.
#include <string>

class CWebInterface;
class webRunable;

// Preset points of a channel and the account's preset names.
void OnGetDevDotListReq(CWebInterface& self, void* param1, void* param2);
void OnSnapShotUploadReq(CWebInterface& self, void* param1, void* param2);
void OnSetDevDotReq(CWebInterface& self, void* param1, void* param2);
void OnDelDevDotReq(CWebInterface& self, void* param1, void* param2);
void OnTurnDevDotReq(CWebInterface& self, void* param1, void* param2);
void OnSetDevDotWatcherReq(CWebInterface& self, void* param1, void* param2);
void OnGetDevDotWatcherReq(CWebInterface& self, void* param1, void* param2);
void OnGetDevDotNameListReq(CWebInterface& self, void* param1, void* param2);
void OnAddDevDotNameReq(CWebInterface& self, void* param1, void* param2);

// Pan, tilt and zoom.
void OnPlayerControlReq(CWebInterface& self, void* param1, void* param2);
// Reads a PTZ answer and reports SDKMSG_PLAYER_CONTROL with the user who
// holds the control (the general and the GB28181 family share it).
void ParsePlayerControlResponse(webRunable& self, int control, const std::string& answer);

// Cloud recordings, signed object addresses and store tags.
void OnGetCloudStorageListReq(CWebInterface& self, void* param1, void* param2);
void OnGetCloudStorageReq(CWebInterface& self, void* param1, void* param2);
void OnGetSignedUrlByMarlisk(CWebInterface& self, void* param1, void* param2);
void OnBatchMarlisSignedUrl(CWebInterface& self, void* param1, void* param2);
void OnRequestStoreTagList(CWebInterface& self, void* param1, void* param2);
void OnRequestStoreListFromTag(CWebInterface& self, void* param1, void* param2);

// Record server nodes and the cloud clip of a trade.
void OnQueryRecordReq(CWebInterface& self, void* param1, void* param2);
void OnDownloadRecordReq(CWebInterface& self, void* param1, void* param2);
void OnGetPosCloudDownload(CWebInterface& self, void* param1, void* param2);

// Face-recognition camera settings.
void OnGetFaceCheckConfigReq(CWebInterface& self, void* param1, void* param2);
void OnGetFaceIpdReq(CWebInterface& self, void* param1, void* param2);
void OnSetFaceIpdReq(CWebInterface& self, void* param1, void* param2);
void OnGetFaceSnappicListReq(CWebInterface& self, void* param1, void* param2);
void OnGetFacePupillaryDistanceReq(CWebInterface& self, void* param1, void* param2);
