#pragma once
// The parameter blocks of the tour-group and custom-channel requests: the
// exports flatten the host's records into one block each, the handlers
// read them back. A block whose size does not match its own channel count
// is refused, so a damaged block never makes a handler read past its end.
//
// Layouts (int32 values, little-endian, names 64 bytes):
//   tour add:     name, interval, order, auto start, auto end, n, n x {device, channel, store}
//   tour modify:  id, interval, auto start, auto end, n, name, n x {device, channel, store}
//   channel add:  name, n, n x {device, channel}
//   channel modify: flag, id, n, name (only when the flag is 0), n x {device, channel}
#include "apigate/device_group_records.h"

void* NewPollGroupAddBlock(const PollGroupInfo& group);
void* NewPollGroupModifyBlock(const PollGroupInfo& group);
void* NewCustomChannelAddBlock(const SdkCustomChannelInfo& group);
void* NewCustomChannelModifyBlock(const SdkCustomChannelInfo& group);

// False for a missing or malformed block; `out` then holds nothing useful.
bool ReadPollGroupAddBlock(const void* block, PollGroupInfo* out);
bool ReadPollGroupModifyBlock(const void* block, PollGroupInfo* out);
bool ReadCustomChannelAddBlock(const void* block, SdkCustomChannelInfo* out);
bool ReadCustomChannelModifyBlock(const void* block, SdkCustomChannelInfo* out);
