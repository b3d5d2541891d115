#pragma once
// The setting kinds of the device configuration dialog: which types make
// up a kind, where each type's present flag and values sit in the view's
// kind section, which types a read of a kind asks for and when a kind is
// complete.
#include <cstddef>
#include <vector>

#include "hublet/device_setting_records.h"

// The kind (1-16) a type belongs to; 0 for types 0 and 31 and for the
// types that belong to no kind.
int SettingKindOfType(int type);

// One run of bytes of an answer's value area copied into the view.
struct SettingPiece {
  size_t from;
  size_t bytes;
};

// The place of one type in its kind's section. Most types are a present
// flag followed by their values; a few carry their flag behind the values,
// and the thirdparty features carry three flag and value pairs.
struct SettingSlot {
  int type = -1;
  size_t offset = 0;  // of the slot within the kind section
  bool flagAfter = false;
  bool threeFlags = false;
  std::vector<SettingPiece> pieces;
  size_t ValueBytes() const;
  size_t Bytes() const;
};

// The slot of a type in the section of its kind, null for a type without
// values in any view (8, 18, 31-33, 39).
const SettingSlot* SettingSlotOf(int type);

bool IsSettingPresent(const DeviceSettingView& view, int type);
// The type's present flags (all three for the thirdparty features).
int SettingPresentFlags(const DeviceSettingView& view, int type);
// Copies the answer's values of its type into the view and sets its flag.
void MergeSettingAnswer(DeviceSettingView* view, const SdkDeviceSettingParam& answer);
// The reverse of MergeSettingAnswer: the type's values back at their
// places in a zeroed record carrying the view's channel; false (and the
// record zeroed) when the view holds no values of the type.
bool ReadSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out);
// True when the view's types of its kind are all present, as the kind's
// rule says; a kind outside 1-16 counts as complete, kind 7 never does.
bool IsSettingKindComplete(const DeviceSettingView& view);
// Whether an answer of `type` fills part of the view's kind.
bool SettingBelongsToView(const DeviceSettingView& view, int type);

// A single-type read the view's kind still needs. `front` entries go to
// the head of the pending queue, the others to its end.
struct QueuedSetting {
  int type;
  bool front;
};
std::vector<QueuedSetting> MissingSettings(const DeviceSettingView& view);

// True when a successful write of type `written` refreshes a cached answer
// of type `cached` (`modeWord` is the written record's mode word).
bool WriteUpdatesCached(int written, int cached, int modeWord);
// The mode word of a storage write: the first word of the record mode.
int StorageModeWord(const SdkDeviceSettingParam& record);
