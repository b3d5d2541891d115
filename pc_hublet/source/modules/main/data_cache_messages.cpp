#include "modules/main/data_cache.h"

#include <algorithm>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

namespace {

// Eight message types keep their messages 30 days, the last two 90.
constexpr int32_t kMessageCentreStart[10] = {30, 30, 30, 30, 30, 30, 30, 30, 90, 90};

}  // namespace

void CDataCache::ClearMessages() {
  m_messages.clear();
  m_messages2.clear();
  for (auto& pair : m_unread) pair[0] = pair[1] = 0;
  std::copy(std::begin(kMessageCentreStart), std::end(kMessageCentreStart), m_messageValues);
}

int CDataCache::FindMsg(const std::vector<MsgItem>& list, int type, int id, MsgItem* out) {
  return FindFirst(list, out, [&](const MsgItem& m) { return m.messageType == type && m.messageId == id; });
}

int CDataCache::FindMsg2(const std::vector<MsgItem2>& list, int key0, int key1, MsgItem2* out) {
  return FindFirst(list, out, [&](const MsgItem2& m) { return m.key0 == key0 && m.key1 == key1; });
}

void CDataCache::GetMsgListByType(std::vector<MsgItem>* out, const std::vector<MsgItem>& list, int type) {
  if (!out) return;
  out->clear();
  for (const MsgItem& item : list)
    if (item.messageType == type) out->push_back(item);
}

void CDataCache::GetMsgList2ByKey(std::vector<MsgItem2>* out, const std::vector<MsgItem2>& list, int key0, int key1) {
  if (!out) return;
  out->clear();
  for (const MsgItem2& item : list)
    if (item.key0 == key0 && item.key1 == key1) out->push_back(item);
}
