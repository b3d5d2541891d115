#pragma once
// The organisation the device-column page tests share: company 10 with its
// store 101 "North", whose cameras are the given channels; the fake device
// module knows the same channels by serial.
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <vector>

#include "base/stores/org_tree_cache.h"
#include "testkit/fake_hublet.h"
#include "testkit/org_node_record.h"

inline void SeedNorthStore(const std::vector<SdkChannelInfo>& channels) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  cache->SetObserver(nullptr);
  cache->Clear();
  cache->AddNode(MakeOrgNodeRecord(0, 10, 1, "Company"));
  cache->AddNode(MakeOrgNodeRecord(1, 101, 10, "North"));
  cache->BuildTree();
  for (const SdkChannelInfo& channel : channels) {
    cache->FindStore(101)->AddDevice(channel);
    FakeHublet::Get().device().channels[vexbase::FieldText(channel.achSerial)] = channel;
  }
}
