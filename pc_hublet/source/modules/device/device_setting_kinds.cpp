/*
 * Translates settings between two layouts: an answer's value area, where fields sit at fixed
 * offsets, and a view's section, where the types of one kind are packed one after another with
 * present flags. KindSpecs lists the bytes a type keeps, and Slots turns that list once into the
 * offsets that merging, reading back and the flag checks share. The flags then drive the rest:
 * IsSettingKindComplete tells whether a kind still needs reads, and MissingSettings names those
 * reads. No state is kept beyond constant tables; what is known of a camera travels in the
 * caller's view.
 */
#include "modules/device/device_setting_kinds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

// Offsets within the value area of the image and stream layout.
constexpr size_t kRateType = 0;    // char[64]
constexpr size_t kText = 64;       // char[64]
constexpr size_t kWidth = 128;     // int32, then nHeight
constexpr size_t kWidthList = 136; // int32[8], then the heights int32[8]
constexpr size_t kHeightList = 168;
constexpr size_t kValue = 200;     // int32, then nLevel and nStrength
constexpr size_t kLevel = 204;
// The motion layout: period count and periods, sensitivity, switches and
// the rectangle, then the camera's sensitivity range.
constexpr size_t kMotionBytes = 320;
constexpr size_t kMotionRange = 320;
// Types whose values are laid out by their own request families: the view
// keeps the head of their value area as it came.
constexpr size_t kRuleBytes = 256;
// The SD card layout: the card's five values, the record mode's five
// (stream, mode, the three supported modes), then the plan's all-day word
// and its week.
constexpr size_t kStorageCardBytes = offsetof(SdkSettingStorageLayout, sub_channel);
// The three storage runs meet without gaps: the card ends where the mode begins, and the plan runs
// from bAllDayMode to the end of the struct. A field added to the layout therefore changes the
// view's section as well.
constexpr size_t kStorageModeAt = kStorageCardBytes;
constexpr size_t kStorageModeBytes = offsetof(SdkSettingStorageLayout, bAllDayMode) - kStorageModeAt;
constexpr size_t kStoragePlanAt = offsetof(SdkSettingStorageLayout, bAllDayMode);
constexpr size_t kStoragePlanBytes = sizeof(SdkSettingStorageLayout) - kStoragePlanAt;
constexpr size_t kStorageModeOffset = offsetof(SdkSettingStorageLayout, mode);

constexpr size_t kFlagBytes = sizeof(int32_t);

// Carries no offset of its own: Slots derives it from the position in the kind's list.
struct SlotSpec {
  int type;
  bool flagAfter;
  bool threeFlags;
  std::vector<SettingPiece> pieces;
};

const std::vector<SettingPiece> kOneValue = {{kValue, 4}};

// The types of each kind in section order, with the values each one keeps.
std::map<int, std::vector<SlotSpec>> KindSpecs() {
  const std::vector<SettingPiece> quality = {{kText, 16}};
  // The last piece takes both lists in one copy: 64 bytes from 136 end at 200, where kValue
  // begins.
  const std::vector<SettingPiece> resolution = {{kWidth, 8}, {kValue, 4}, {kWidthList, 64}};
  const std::vector<SettingPiece> bitrate = {{kRateType, 64}, {kValue, 4}};
  // switch, level, strength, then the level range (maximum, minimum)
  const std::vector<SettingPiece> backlight = {{kValue, 12}, {kWidth, 8}};
  const std::vector<SettingPiece> inhibition = {{kValue, 12}, {kWidth, 8}, {kWidthList, 4}, {kHeightList, 4}};
  // Three separate words, at 128, 132 and 204, because each gets its own flag in the section.
  // Merging one piece of 8 bytes would break that pairing.
  const std::vector<SettingPiece> thirdparty = {{kWidth, 4}, {kWidth + 4, 4}, {kLevel, 4}};
  const std::vector<SettingPiece> rule = {{0, kRuleBytes}};
  // The order within a kind fixes the byte positions in the view, so moving, inserting or resizing
  // an entry shifts all later types of that kind for whoever fills or reads the section.
  return {
      {1, {{7, false, false, quality}, {9, false, false, resolution}, {0, false, false, bitrate},
           {1, false, false, kOneValue}, {2, false, false, kOneValue}}},
      {3, {{17, false, false, quality}, {19, false, false, resolution}, {10, false, false, bitrate},
           {11, false, false, kOneValue}, {12, false, false, kOneValue}}},
      {2, {{3, false, false, kOneValue}, {4, false, false, kOneValue}, {5, false, false, kOneValue},
           {6, false, false, kOneValue}, {24, false, false, backlight}, {25, false, false, inhibition},
           {23, false, false, kOneValue}, {28, false, true, thirdparty}}},
      {4, {{13, false, false, kOneValue}, {14, false, false, kOneValue}, {15, false, false, kOneValue},
           {16, false, false, kOneValue}, {21, false, false, backlight}, {22, false, false, inhibition},
           {20, false, false, kOneValue}, {29, false, true, thirdparty}}},
      {5, {{34, false, false, {{kText, 64}, {kLevel, 8}}}}},
      {6, {{35, false, false, {{0, kMotionBytes}}}, {36, false, false, {{kMotionRange, 12}}}}},
      {8, {{26, false, false, rule}, {27, false, false, {{0, 28}}}, {30, false, false, {{0, 4}}}}},
      {9, {{37, false, false, {{0, 16}}}}},
      {10, {{38, true, false, {{kSettingAreaOffset, kSettingAreaBytes}}}}},
      {11, {{40, true, false, {{kValue, 4}}}, {41, true, false, {{kValue, 4}}}}},
      {12, {{42, false, false, {{0, kStorageCardBytes}}}, {43, false, false, {{kStorageModeAt, kStorageModeBytes}}},
            {44, false, false, {{kStoragePlanAt, kStoragePlanBytes}}}}},
      {13, {{45, false, false, rule}}},
      {14, {{46, false, false, rule}, {47, false, false, rule}}},
      {15, {{48, false, false, rule}}},
      {16, {{49, false, false, rule}}},
  };
}

// Built on first use and constant afterwards, so pointers into the map stay valid. The key is the
// type alone, hence a type may be listed under one kind only; a second entry would replace the
// first.
const std::map<int, SettingSlot>& Slots() {
  static const std::map<int, SettingSlot> slots = [] {
    std::map<int, SettingSlot> out;
    for (const auto& [kind, specs] : KindSpecs()) {
      // Offsets restart with each kind. In kind 1, type 7 sits at 0 and takes 16 + 4 bytes, type 9
      // sits at 20 and takes 76 + 4, so type 0 starts at 100.
      size_t offset = 0;
      for (const SlotSpec& spec : specs) {
        SettingSlot slot;
        slot.type = spec.type;
        slot.offset = offset;
        slot.flagAfter = spec.flagAfter;
        slot.threeFlags = spec.threeFlags;
        slot.pieces = spec.pieces;
        offset += slot.Bytes();
        out[spec.type] = slot;
      }
    }
    return out;
  }();
  return slots;
}

int32_t ReadFlag(const DeviceSettingView& view, size_t at) {
  int32_t flag = 0;
  // Copying the word avoids any demand on alignment or type of the byte area.
  std::memcpy(&flag, view.abSection + at, sizeof(flag));
  return flag;
}

void WriteFlag(DeviceSettingView* view, size_t at) {
  const int32_t one = 1;
  std::memcpy(view->abSection + at, &one, sizeof(one));
}

// Offsets of the type's flags within the section.
std::vector<size_t> FlagOffsets(const SettingSlot& slot) {
  if (slot.threeFlags) {
    std::vector<size_t> out;
    // Flag and value pairs are 8 bytes apart. Type 28 starts at 96 in kind 2, so its flags are at
    // 96, 104 and 112.
    for (size_t i = 0; i < 3; ++i) out.push_back(slot.offset + i * (kFlagBytes + 4));
    return out;
  }
  // With the flag behind the values, type 41 starts at 8, keeps its value there and has its flag
  // at 12.
  return {slot.flagAfter ? slot.offset + slot.ValueBytes() : slot.offset};
}

bool OptionA(const DeviceSettingView& view) { return view.byOptionA != 0; }
bool OptionB(const DeviceSettingView& view) { return view.byOptionB != 0; }

bool AllPresent(const DeviceSettingView& view, std::initializer_list<int> types) {
  for (int type : types) {
    if (!IsSettingPresent(view, type)) return false;
  }
  return true;
}

// Kinds 2 and 4 share their rule with their own types.
void QueueImageKind(const DeviceSettingView& view, std::initializer_list<int> basic, int wide, int thirdparty,
                    std::vector<QueuedSetting>* out) {
  for (int type : basic) {
    if (!IsSettingPresent(view, type)) out->push_back({type, false});
  }
  // Without option A the view needs neither the wide nor the thirdparty type, so they are not
  // asked for.
  if (!OptionA(view)) return;
  if (!IsSettingPresent(view, wide)) out->push_back({wide, false});
  // One set flag already counts as present, so the count is compared with three here: a partly
  // filled triple is read again.
  if (SettingPresentFlags(view, thirdparty) < 3) out->push_back({thirdparty, false});
}

// Each entry goes to the head of the queue in turn, which reverses the list: {40, 41} is sent as
// 41, then 40.
void QueueFront(const DeviceSettingView& view, std::initializer_list<int> types, std::vector<QueuedSetting>* out) {
  for (int type : types) {
    if (!IsSettingPresent(view, type)) out->push_back({type, true});
  }
}

}  // namespace

size_t SettingSlot::ValueBytes() const {
  size_t bytes = 0;
  for (const SettingPiece& piece : pieces) bytes += piece.bytes;
  return bytes;
}

// The thirdparty slot comes to 12 value bytes plus three flags, 24 in all; a one-value slot comes
// to 8.
size_t SettingSlot::Bytes() const { return ValueBytes() + (threeFlags ? 3 : 1) * kFlagBytes; }

// Must agree with the lists in KindSpecs. Type 0 falls to the default although its slot is in kind
// 1, so callers map it themselves, and type 8 has a kind but no slot, so a kind alone does not
// prove that values can be stored.
int SettingKindOfType(int type) {
  switch (type) {
    case 1: case 2: case 7: case 8: case 9: return 1;
    case 3: case 4: case 5: case 6: case 23: case 24: case 25: case 28: return 2;
    case 10: case 11: case 12: case 17: case 19: return 3;
    case 13: case 14: case 15: case 16: case 20: case 21: case 22: case 29: return 4;
    case 34: return 5;
    case 35: case 36: return 6;
    case 26: case 27: case 30: return 8;
    case 37: return 9;
    case 38: return 10;
    case 40: case 41: return 11;
    case 42: case 43: case 44: return 12;
    case 45: return 13;
    case 46: case 47: return 14;
    case 48: return 15;
    case 49: return 16;
    default: return 0;
  }
}

// The pointer refers to the static table and is never to be freed.
const SettingSlot* SettingSlotOf(int type) {
  auto found = Slots().find(type);
  return found == Slots().end() ? nullptr : &found->second;
}

int SettingPresentFlags(const DeviceSettingView& view, int type) {
  const SettingSlot* slot = SettingSlotOf(type);
  if (slot == nullptr) return 0;
  int count = 0;
  for (size_t at : FlagOffsets(*slot)) count += ReadFlag(view, at) != 0 ? 1 : 0;
  return count;
}

bool IsSettingPresent(const DeviceSettingView& view, int type) { return SettingPresentFlags(view, type) > 0; }

// Overwrites whatever the slot held, so when several answers of one type are merged the last one
// wins. The view's kind is not checked here: merging a type of another kind would write over this
// kind's bytes, which is why callers ask SettingBelongsToView first.
void MergeSettingAnswer(DeviceSettingView* view, const SdkDeviceSettingParam& answer) {
  const SettingSlot* slot = SettingSlotOf(answer.emType);
  if (slot == nullptr) return;
  if (slot->threeFlags) {
    // flag, value; flag, value; flag, value
    for (size_t i = 0; i < slot->pieces.size() && i < 3; ++i) {
      const size_t at = slot->offset + i * (kFlagBytes + 4);
      WriteFlag(view, at);
      std::memcpy(view->abSection + at + kFlagBytes, answer.abValues + slot->pieces[i].from, 4);
    }
    return;
  }
  size_t at = slot->offset + (slot->flagAfter ? 0 : kFlagBytes);
  // Pieces scattered in the answer are packed back to back in the view. For type 9 the section
  // offset starts at 24: bytes 128-135 land at 24, 200-203 at 32 and 136-199 at 36, ending at 100
  // where the next slot begins.
  for (const SettingPiece& piece : slot->pieces) {
    std::memcpy(view->abSection + at, answer.abValues + piece.from, piece.bytes);
    at += piece.bytes;
  }
  WriteFlag(view, FlagOffsets(*slot).front());
  if (answer.emType == 43) {
    // The record mode also tells the card information's first value.
    const SettingSlot* card = SettingSlotOf(42);
    // The flag of type 42 is left alone, so the card information still counts as missing and is
    // read. The values of a 42 answer merged later replace this word.
    std::memcpy(view->abSection + card->offset + kFlagBytes, answer.abValues, 4);
  }
}

bool ReadSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out) {
  *out = SdkDeviceSettingParam{};
  out->dwStoreId = view.dwStoreId;
  out->dwDeviceAutoId = view.dwDeviceAutoId;
  out->dwChannelId = view.dwChannelId;
  out->dwBAutoId = view.dwBAutoId;
  std::memcpy(out->achDeviceSn, view.achDeviceSn, sizeof(out->achDeviceSn));
  out->emType = static_cast<uint32_t>(type);
  out->byReserved = view.byOptionA;
  out->bSetFmixRule = view.byOptionB;
  out->wAlgType = static_cast<int16_t>(view.wOption);
  const SettingSlot* slot = SettingSlotOf(type);
  // Type 0 is mapped to kind 1 by hand because SettingKindOfType gives 0 for it. The kind must
  // match before the flags mean anything, since slots of different kinds share the same section
  // bytes.
  if (slot == nullptr || (type == 0 ? 1 : SettingKindOfType(type)) != view.nKind || !IsSettingPresent(view, type)) {
    *out = SdkDeviceSettingParam{};
    return false;
  }
  if (slot->threeFlags) {
    for (size_t i = 0; i < slot->pieces.size() && i < 3; ++i) {
      const size_t at = slot->offset + i * (kFlagBytes + 4);
      // A pair whose flag is unset leaves its value zero in the record, yet the call still
      // succeeds as long as one of the three is set.
      if (ReadFlag(view, at) != 0) std::memcpy(out->abValues + slot->pieces[i].from, view.abSection + at + kFlagBytes, 4);
    }
    return true;
  }
  size_t at = slot->offset + (slot->flagAfter ? 0 : kFlagBytes);
  for (const SettingPiece& piece : slot->pieces) {
    std::memcpy(out->abValues + piece.from, view.abSection + at, piece.bytes);
    at += piece.bytes;
  }
  return true;
}

bool SettingBelongsToView(const DeviceSettingView& view, int type) {
  const int kind = type == 0 ? 1 : SettingKindOfType(type);
  // The slot test matters for type 8, which has kind 1 but nowhere to put its values.
  if (kind != view.nKind || SettingSlotOf(type) == nullptr) return false;
  // These types count only with option A. Without it a cached answer of theirs is not merged into
  // the view.
  if (type == 23 || type == 28 || type == 20 || type == 29) return OptionA(view);
  return true;
}

// Being complete asks for less than MissingSettings queues: 24 and 25 in kind 2, and 21 and 22 in
// kind 4, are requested along with the others but a view is complete without them.
bool IsSettingKindComplete(const DeviceSettingView& view) {
  switch (view.nKind) {
    case 1: return AllPresent(view, {0, 1, 2, 7, 9});
    case 2: return AllPresent(view, {3, 4, 5, 6}) && (!OptionA(view) || AllPresent(view, {23, 28}));
    case 3: return AllPresent(view, {10, 11, 12, 17, 19});
    case 4: return AllPresent(view, {13, 14, 15, 16}) && (!OptionA(view) || AllPresent(view, {20, 29}));
    case 5: return AllPresent(view, {34});
    case 6: return AllPresent(view, {35, 36});
    case 7: return false;
    case 8: return AllPresent(view, {26}) && (!OptionB(view) || AllPresent(view, {27, 30}));
    case 9: return AllPresent(view, {37});
    case 10: return AllPresent(view, {38});
    case 11: return AllPresent(view, {40, 41});
    case 12: return AllPresent(view, {42, 43, 44});
    case 13: return AllPresent(view, {45});
    case 14: return AllPresent(view, {46, 47});
    case 15: return AllPresent(view, {48});
    case 16: return AllPresent(view, {49});
    default: return true;
  }
}

// The order of the result matters, because the caller applies the entries one by one and a later
// front entry overtakes an earlier one.
std::vector<QueuedSetting> MissingSettings(const DeviceSettingView& view) {
  std::vector<QueuedSetting> out;
  switch (view.nKind) {
    case 1:
      QueueFront(view, {0, 1, 2, 7}, &out);
      // Queued last at the front, so it is sent first: an empty kind 1 view goes out as 9, 7, 2,
      // 1, 0.
      if (!IsSettingPresent(view, 9)) out.push_back({9, true});
      break;
    case 2: QueueImageKind(view, {3, 4, 5, 6, 24, 25}, 23, 28, &out); break;
    case 3:
      QueueFront(view, {10, 11, 12, 17}, &out);
      if (!IsSettingPresent(view, 19)) out.push_back({19, true});
      break;
    case 4: QueueImageKind(view, {13, 14, 15, 16, 21, 22}, 20, 29, &out); break;
    case 5: QueueFront(view, {34}, &out); break;
    case 6:
      for (int type : {35, 36}) {
        if (!IsSettingPresent(view, type)) out.push_back({type, false});
      }
      break;
    // Type 31 has no slot and so no flag to test; it is queued on each call.
    case 7: out.push_back({31, true}); break;
    case 8:
      if (!IsSettingPresent(view, 26)) {
        out.push_back({26, true});
        // Pushed to the front after 26, so 27 is sent before it, while 30 waits at the end: 27,
        // 26, 30.
        if (OptionB(view)) out.push_back({27, true});
      }
      if (OptionB(view) && !IsSettingPresent(view, 30)) out.push_back({30, false});
      break;
    case 9: QueueFront(view, {37}, &out); break;
    case 10: QueueFront(view, {38}, &out); break;
    case 11: QueueFront(view, {40, 41}, &out); break;
    case 12: QueueFront(view, {42, 43, 44}, &out); break;
    case 13:
      QueueFront(view, {45}, &out);
      // Type 47 has its slot in kind 14, so this view has no flag for it and it is queued
      // regardless. It goes out ahead of 45.
      out.push_back({47, true});
      break;
    case 14:
      // Listed in reverse so that 46 is sent first and 47 second.
      QueueFront(view, {47, 46}, &out);
      break;
    case 15: QueueFront(view, {48}, &out); break;
    case 16: QueueFront(view, {49}, &out); break;
    default: break;
  }
  return out;
}

// The single values (frame rate, interval, picture values) and the car-park
// rectangle are written with the same fields their reads fill, so a
// successful write refreshes them too: a kind opened again shows what the
// camera now holds, not the value before the write.
bool WriteUpdatesCached(int written, int cached, int modeWord) {
  switch (cached) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 15: case 16: case 37:
    case 0: case 10: case 7: case 17: case 9: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
    case 28: case 29: case 34: case 35: case 38: case 40: case 41: case 45: case 46: case 47: case 48: case 49:
    case 26:
      return written == cached;
    // A write of 26 also carries the values cached under 27, so the test is on 26 and not on equal
    // types.
    case 27: return written == 26;
    case 42: case 43: return written == 42;
    // The plan is refreshed by a storage write just when its mode word is 3; with another mode the
    // cached plan stays as it was read.
    case 44: return written == 42 && modeWord == 3;
    // Types such as 30 and 36 end here, so no write changes their cached answers.
    default: return false;
  }
}

// The word is meaningful for storage records only. Callers may still pass a record of another
// type, since WriteUpdatesCached looks at the mode solely for a write of 42.
int StorageModeWord(const SdkDeviceSettingParam& record) {
  int32_t mode = 0;
  std::memcpy(&mode, record.abValues + kStorageModeOffset, sizeof(mode));
  return mode;
}
