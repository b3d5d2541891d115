#pragma once
// One picture of an event, as the snapshot and report-event dialogs keep
// it in their three slots and hand it to the business layer with the
// event. The layout is fixed: the records cross into hublet as bytes.
#include <cstddef>
#include <cstdint>

struct EventPicture {
  int32_t reserved[2];    // not set by the dialogs (zero)
  int32_t nDeviceId;      // 0 marks the slot as empty
  int32_t nChannel;
  uint32_t nFileSize;     // filled when the event is submitted
  int32_t reserved2;      // not set (zero)
  int64_t nCaptureTime;   // seconds since 1970 (UTC) when stored in the slot
  char achPath[256];      // full path of the picture, UTF-8, NUL-terminated
  char achUploadName[64]; // "pc_<user id>_<low 32 bits of the capture time>.jpg"
};
static_assert(sizeof(EventPicture) == 352);
static_assert(offsetof(EventPicture, nDeviceId) == 8);
static_assert(offsetof(EventPicture, nFileSize) == 16);
static_assert(offsetof(EventPicture, nCaptureTime) == 24);
static_assert(offsetof(EventPicture, achPath) == 32);
static_assert(offsetof(EventPicture, achUploadName) == 288);

// The longest picture path a capture may name, with its terminator: the
// buffer the business layer's screenshot call copies it into.
inline constexpr size_t kScreenShotPathBytes = 520;
