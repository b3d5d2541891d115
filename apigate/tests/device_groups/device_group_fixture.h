#pragma once
// End-to-end fixture of the tour-group, tour-layout and custom-channel
// requests: the store fixture's simulator and signed-in owner, plus readers
// of the flat list items and a way to run one request and collect what it
// reported.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "apigate/device_group_records.h"
#include "stores/store_fixture.h"

struct TourItem {
  SdkPollGroupItem head{};
  std::vector<SdkPollChannel> channels;
  size_t extraSize = 0;
};

struct ChannelGroupItem {
  SdkCustomChannelItem head{};
  std::vector<SdkCustomChannelEntry> entries;
  size_t extraSize = 0;
};

class DeviceGroupFixture : public StoreFixture {
 protected:
  // Posts with `post` and waits for the first notice of `lastId` after it;
  // returns every notice that came after the post.
  std::vector<RecordedNotice> Run(const std::function<int()>& post, int lastId) {
    const size_t mark = host_.Notices().size();
    EXPECT_EQ(post(), 0);
    std::vector<RecordedNotice> since;
    const bool arrived = vextest::WaitUntil(
        [&] {
          since = After(mark);
          for (const RecordedNotice& n : since) {
            if (n.msgId == lastId) return true;
          }
          return false;
        },
        10000);
    EXPECT_TRUE(arrived) << "no notice " << lastId;
    return since;
  }

  std::vector<RecordedNotice> After(size_t mark) {
    std::vector<RecordedNotice> all = host_.Notices();
    return std::vector<RecordedNotice>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())),
                                       all.end());
  }

  // The item of a 2416 or 2417 notice; a data size that does not match the
  // item's own count fails the test.
  static TourItem TourOf(const RecordedNotice& notice) {
    TourItem item;
    EXPECT_GE(notice.data.size(), sizeof(item.head));
    if (notice.data.size() < sizeof(item.head)) return item;
    std::memcpy(&item.head, notice.data.data(), sizeof(item.head));
    EXPECT_EQ(notice.data.size(), PollGroupItemSize(item.head.channel_count));
    if (notice.data.size() != PollGroupItemSize(item.head.channel_count)) return item;
    const auto* head = reinterpret_cast<const SdkPollGroupItem*>(notice.data.data());
    item.channels.assign(PollGroupItemChannels(head), PollGroupItemChannels(head) + item.head.channel_count);
    item.extraSize = notice.extra.size();
    return item;
  }

  static ChannelGroupItem ChannelGroupOf(const RecordedNotice& notice) {
    ChannelGroupItem item;
    EXPECT_GE(notice.data.size(), sizeof(item.head));
    if (notice.data.size() < sizeof(item.head)) return item;
    std::memcpy(&item.head, notice.data.data(), sizeof(item.head));
    EXPECT_EQ(notice.data.size(), CustomChannelItemSize(item.head.channel_count));
    if (notice.data.size() != CustomChannelItemSize(item.head.channel_count)) return item;
    const auto* head = reinterpret_cast<const SdkCustomChannelItem*>(notice.data.data());
    item.entries.assign(CustomChannelItemEntries(head), CustomChannelItemEntries(head) + item.head.channel_count);
    item.extraSize = notice.extra.size();
    return item;
  }

  std::vector<TourItem> ListTours() {
    std::vector<TourItem> out;
    const auto notices = Run([] { return Sdk_Get_PollGroup(); }, SDKMSG_GET_POLL_GROUP);
    for (const RecordedNotice& n : OfId(notices, SDKMSG_GET_POLL_GROUP_ITEM)) out.push_back(TourOf(n));
    return out;
  }

  std::vector<ChannelGroupItem> ListChannelGroups() {
    std::vector<ChannelGroupItem> out;
    const auto notices = Run([] { return Sdk_Get_CustomChannel(); }, SDKMSG_GET_CUSTOM_CHANNEL);
    for (const RecordedNotice& n : OfId(notices, SDKMSG_GET_CUSTOM_CHANNEL_ITEM)) out.push_back(ChannelGroupOf(n));
    return out;
  }

  // The one notice of `msgId` among `notices` (fails when not exactly one).
  static RecordedNotice Only(const std::vector<RecordedNotice>& notices, int msgId) {
    const auto found = OfId(notices, msgId);
    EXPECT_EQ(found.size(), 1u) << msgId;
    return found.empty() ? RecordedNotice{} : found.front();
  }

  // The last request the simulator received on a path of the base service.
  cloudsim::Request LastSent(const char* path) {
    const auto sent = Sent(kBase, path);
    EXPECT_FALSE(sent.empty()) << path;
    return sent.empty() ? cloudsim::Request{} : sent.back().request;
  }

  static PollGroupInfo MakeTour(const char* name, std::vector<SdkPollChannel> channels) {
    PollGroupInfo group{};
    std::strncpy(group.group_name, name, sizeof(group.group_name) - 1);
    group.time_interval = 15;
    group.order_field = 1;
    group.channels = std::move(channels);
    return group;
  }

  static SdkCustomChannelInfo MakeCustom(const char* name, std::vector<SdkCustomChannelEntry> entries) {
    SdkCustomChannelInfo group{};
    std::strncpy(group.group_name, name, sizeof(group.group_name) - 1);
    group.channels = std::move(entries);
    return group;
  }
};

// A name a form body must carry as one value: form delimiters and non-ASCII.
inline constexpr char kAwkwardName[] = "Front & back = 1+1 \xe5\x89\x8d\xe9\x97\xa8";
