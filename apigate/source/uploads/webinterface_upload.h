#pragma once
// The cloud file upload request of the general family (command 2170) and
// the naming of files that go to the cloud storage.
#include "apigate/sdk_records.h"

class CWebInterface;

// Gives the picture a stored name that no other upload uses:
// "pc_<tick>_<counter>_<process nonce><extension>" from the millisecond
// tick count (as a signed number), a process-wide counter modulo 10000
// (increased atomically), a random text made once per process and the old
// name's extension (from the last "." of its last path component, kept only
// when it needs no URL encoding). The name then needs no URL encoding
// either, and two clients, or two uploads of one client, never store over
// each other's files.
void MakeUploadFileName(ExamPicture* p);

// Command 2170: fetches the upload configuration, uploads the file of the
// `SdkYunFileItem` and notifies SDKMSG_UPLOAD_YUN_FILE_ITEM with the item,
// its `achUrl` filled with the stored file's public address on success.
void OnUploadYunFileReq(CWebInterface& self, void* param1, void* param2);
