/*
 * Keeps the unread counters of the message categories and searches message lists. The counters are
 * member state that SetUnreadCounts replaces as a whole and ClearMessages zeroes. The Find and Get
 * methods touch no member: they work on the list the caller passes in, where a message is
 * identified by category and local_id together.
 */
#include "modules/main/data_cache.h"

#include <algorithm>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;

// Both halves of an unread pair are zeroed, so a reset slot reads as category 0 with 0 unread.
void CDataCache::ClearMessages() {
  m_messages.clear();
  m_messages2.clear();
  for (auto& pair : m_unread) pair[0] = pair[1] = 0;
  std::fill(std::begin(m_messageValues), std::end(m_messageValues), 0);
  std::fill(std::begin(m_messageCursors), std::end(m_messageCursors), 0);
}

void CDataCache::SetUnreadCounts(const SdkMsgUnreadInfo& counts) {
  // Zeroing first makes the answer a full replacement: a category that the new counts leave out
  // drops to 0 instead of keeping its old number.
  for (auto& pair : m_unread) pair[0] = pair[1] = 0;
  // The count comes with the record, so it is limited before it serves as a loop bound. A count of
  // -3 becomes 0 and the loop does not run.
  const int listed = std::clamp(counts.count, 0, kMsgUnreadItems);
  for (int i = 0; i < listed; ++i) {
    const SdkMsgUnreadItem& item = counts.items[i];
    const int slot = MsgCategorySlot(item.category);
    // A category without a slot is skipped, as a negative slot would index before the array. If
    // two items share a slot, the later one wins.
    if (slot < 0) continue;
    m_unread[slot][0] = item.category;
    m_unread[slot][1] = item.unread;
  }
}

// Returns the index in list, or -1. The same local_id under another category is not a match.
int CDataCache::FindMsg(const std::vector<SdkMsgInfo>& list, int category, int localId, SdkMsgInfo* out) {
  return FindFirst(list, out, [&](const SdkMsgInfo& m) { return m.category == category && m.local_id == localId; });
}

int CDataCache::FindMsg2(const std::vector<SdkMsgImageInfo>& list, int category, int localId, SdkMsgImageInfo* out) {
  return FindFirst(list, out,
                   [&](const SdkMsgImageInfo& m) { return m.category == category && m.local_id == localId; });
}

// The vector behind out must not be list itself, because it is emptied before list is read.
void CDataCache::GetMsgListByType(std::vector<SdkMsgInfo>* out, const std::vector<SdkMsgInfo>& list, int category) {
  if (!out) return;
  out->clear();
  for (const SdkMsgInfo& item : list)
    if (item.category == category) out->push_back(item);
}

// Collects every image record of the message, in list order, where FindMsg2 stops at the first
// one.
void CDataCache::GetMsgList2ByKey(std::vector<SdkMsgImageInfo>* out, const std::vector<SdkMsgImageInfo>& list,
                                  int category, int localId) {
  if (!out) return;
  out->clear();
  for (const SdkMsgImageInfo& item : list)
    if (item.category == category && item.local_id == localId) out->push_back(item);
}
