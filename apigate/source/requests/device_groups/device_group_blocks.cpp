/*
 * Packs group records into flat byte blocks and unpacks them again. Each New function appends
 * fields through a BlockWriter, and the Read function of the same name takes them back in the same
 * order through a BlockReader. The bytes carry no field tags or version, so the order of calls is
 * the format and both sides must change together. The channel entries come last, which lets a
 * reader check their count against the bytes that remain.
 */
#include "requests/device_groups/device_group_blocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/param_block.h"
#include "vexor/base/text.h"

namespace {

// Also the array size that both Name methods accept, so a record whose name field has another size
// does not compile.
constexpr size_t kNameBytes = 64;

class BlockWriter {
 public:
  void Int(int32_t value) { Bytes(&value, sizeof(value)); }
  void Name(const char (&name)[kNameBytes]) {
    // Starts zeroed so the bytes after the name are always zero: "Gate" gives 4 letters and 60
    // zeros. At most 63 bytes are copied, so a name that fills its whole field loses the last one
    // and the block still holds a terminator.
    unsigned char field[kNameBytes] = {};
    std::memcpy(field, name, std::min(vexbase::FieldLength(name, kNameBytes), kNameBytes - 1));
    Bytes(field, kNameBytes);
  }
  // The vector is destroyed when the calling builder returns, so the block is made from a copy of
  // its bytes.
  void* Block() const { return NewCopyBlock(bytes_.data(), bytes_.size()); }

 private:
  void Bytes(const void* data, size_t size) {
    const auto* from = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }
  std::vector<unsigned char> bytes_;
};

// A cursor over a block. A read that does not fit returns false without moving the cursor or
// touching the target, so callers can chain reads and stop at the first failure.
class BlockReader {
 public:
  explicit BlockReader(const void* block)
      : at_(static_cast<const unsigned char*>(block)), left_(ParamBlockSize(block)) {}
  bool Int(int32_t* value) { return Bytes(value, sizeof(*value)); }
  bool Unsigned(uint32_t* value) { return Bytes(value, sizeof(*value)); }
  bool Name(char (&name)[kNameBytes]) {
    if (!Bytes(name, kNameBytes)) return false;
    // The block may hold 64 bytes without a zero; ending the name here lets later code treat it as
    // a C string.
    name[kNameBytes - 1] = '\0';
    return true;
  }
  // A count whose entries of `entryBytes` each fill exactly what is left.
  bool CountFillsRest(int32_t count, size_t entryBytes) const {
    // With 12-byte entries and 36 bytes left only a count of 3 passes, and with 40 left none does.
    // A count of 0 needs nothing left. The sign is tested first because a negative count would
    // become huge in the cast, and dividing avoids a product that could overflow.
    return count >= 0 && static_cast<size_t>(count) == left_ / entryBytes && left_ % entryBytes == 0;
  }
  size_t Left() const { return left_; }

 private:
  bool Bytes(void* to, size_t size) {
    // A null block fails at its first read, whatever size was noted for it.
    if (at_ == nullptr || left_ < size) return false;
    std::memcpy(to, at_, size);
    at_ += size;
    left_ -= size;
    return true;
  }
  const unsigned char* at_;
  size_t left_;
};

void WritePollChannels(BlockWriter& writer, const std::vector<SdkPollChannel>& channels) {
  for (const SdkPollChannel& c : channels) {
    writer.Int(c.device_auto_id);
    writer.Int(c.channel_id);
    writer.Int(c.store_id);
  }
}

bool ReadPollChannels(BlockReader& reader, int32_t count, std::vector<SdkPollChannel>* channels) {
  // Checked before the vector is sized, so a wrong count cannot cause a large allocation. sizeof
  // must equal the three integers written per entry: a fourth member in SdkPollChannel would make
  // every non-empty list fail until both loops handle it.
  if (!reader.CountFillsRest(count, sizeof(SdkPollChannel))) return false;
  channels->assign(static_cast<size_t>(count), SdkPollChannel{});
  for (SdkPollChannel& c : *channels) {
    if (!reader.Int(&c.device_auto_id) || !reader.Int(&c.channel_id) || !reader.Int(&c.store_id)) return false;
  }
  return true;
}

void WriteCustomEntries(BlockWriter& writer, const std::vector<SdkCustomChannelEntry>& entries) {
  for (const SdkCustomChannelEntry& e : entries) {
    writer.Int(e.device_auto_id);
    writer.Int(e.channel_id);
  }
}

bool ReadCustomEntries(BlockReader& reader, int32_t count, std::vector<SdkCustomChannelEntry>* entries) {
  if (!reader.CountFillsRest(count, sizeof(SdkCustomChannelEntry))) return false;
  entries->assign(static_cast<size_t>(count), SdkCustomChannelEntry{});
  for (SdkCustomChannelEntry& e : *entries) {
    if (!reader.Int(&e.device_auto_id) || !reader.Int(&e.channel_id)) return false;
  }
  return true;
}

int32_t CountOf(size_t size) { return static_cast<int32_t>(size); }

}  // namespace

void* NewPollGroupAddBlock(const PollGroupInfo& group) {
  BlockWriter writer;
  writer.Name(group.group_name);
  writer.Int(group.time_interval);
  writer.Int(group.order_field);
  // The cast only lets the unsigned time pass through Int. The bits are kept, so 4294967295 is
  // stored as -1 and comes back unchanged through Unsigned.
  writer.Int(static_cast<int32_t>(group.auto_start_time));
  writer.Int(static_cast<int32_t>(group.auto_end_time));
  writer.Int(CountOf(group.channels.size()));
  WritePollChannels(writer, group.channels);
  return writer.Block();
}

// Unlike the add block, this one puts the name after the count and carries no order_field, which
// therefore reads back as its default.
void* NewPollGroupModifyBlock(const PollGroupInfo& group) {
  BlockWriter writer;
  writer.Int(group.group_id);
  writer.Int(group.time_interval);
  writer.Int(static_cast<int32_t>(group.auto_start_time));
  writer.Int(static_cast<int32_t>(group.auto_end_time));
  writer.Int(CountOf(group.channels.size()));
  writer.Name(group.group_name);
  WritePollChannels(writer, group.channels);
  return writer.Block();
}

void* NewCustomChannelAddBlock(const SdkCustomChannelInfo& group) {
  BlockWriter writer;
  writer.Name(group.group_name);
  writer.Int(CountOf(group.channels.size()));
  WriteCustomEntries(writer, group.channels);
  return writer.Block();
}

void* NewCustomChannelModifyBlock(const SdkCustomChannelInfo& group) {
  BlockWriter writer;
  writer.Int(group.name_flag);
  writer.Int(group.group_id);
  writer.Int(CountOf(group.channels.size()));
  // The flag is written first because it decides whether these 64 bytes exist. With two channels
  // the block has 12 + 64 + 16 = 92 bytes for flag 0 and 28 for any other value.
  if (group.name_flag == 0) writer.Name(group.group_name);
  WriteCustomEntries(writer, group.channels);
  return writer.Block();
}

bool ReadPollGroupAddBlock(const void* block, PollGroupInfo* out) {
  BlockReader reader(block);
  *out = PollGroupInfo{};
  int32_t count = 0;
  // && runs from left to right, so these reads follow the layout and count is filled before the
  // channels need it.
  return reader.Name(out->group_name) && reader.Int(&out->time_interval) && reader.Int(&out->order_field) &&
         reader.Unsigned(&out->auto_start_time) && reader.Unsigned(&out->auto_end_time) && reader.Int(&count) &&
         ReadPollChannels(reader, count, &out->channels);
}

bool ReadPollGroupModifyBlock(const void* block, PollGroupInfo* out) {
  BlockReader reader(block);
  *out = PollGroupInfo{};
  int32_t count = 0;
  return reader.Int(&out->group_id) && reader.Int(&out->time_interval) && reader.Unsigned(&out->auto_start_time) &&
         reader.Unsigned(&out->auto_end_time) && reader.Int(&count) && reader.Name(out->group_name) &&
         ReadPollChannels(reader, count, &out->channels);
}

bool ReadCustomChannelAddBlock(const void* block, SdkCustomChannelInfo* out) {
  BlockReader reader(block);
  *out = SdkCustomChannelInfo{};
  int32_t count = 0;
  return reader.Name(out->group_name) && reader.Int(&count) && ReadCustomEntries(reader, count, &out->channels);
}

bool ReadCustomChannelModifyBlock(const void* block, SdkCustomChannelInfo* out) {
  BlockReader reader(block);
  *out = SdkCustomChannelInfo{};
  int32_t count = 0;
  if (!reader.Int(&out->name_flag) || !reader.Int(&out->group_id) || !reader.Int(&count)) return false;
  // With a non-zero flag the name keeps the default from the reset above.
  if (out->name_flag == 0 && !reader.Name(out->group_name)) return false;
  return ReadCustomEntries(reader, count, &out->channels);
}
