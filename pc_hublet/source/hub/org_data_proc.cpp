/*
 * Keeps an organisation's groups and items in intrusive lists: groups are hashed by id, and an
 * item hangs both in its group's list and, through a separate _ItemNode, in an item hash.
 * Inserting a group does not place it in the tree; CreateGroupTree() links children to parents
 * afterwards, and the tree walks see what it linked. A group must be inserted before its items.
 * The tables and the root are file-level state shared by all instances, and nothing here takes a
 * lock, so callers must keep calls from overlapping.
 */
#include "hublet/org_data_proc.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <corekit/log_file.h>

namespace {

constexpr int kOrgChannel = 0;
constexpr uint32_t kBaseGroupId = 1;
constexpr char kBaseGroupName[] = "org_base_1.0";

ListHead g_groupHash[OrgDataProc::kHashHeads];
ListHead g_itemHash[OrgDataProc::kHashHeads];
_UGROUP* g_root = nullptr;
bool g_hashesReady = false;

void InitHead(ListHead* head) { head->next = head->prev = head; }
bool IsEmpty(const ListHead* head) { return head->next == head; }

void AddTail(ListHead* entry, ListHead* head) {
  entry->prev = head->prev;
  entry->next = head;
  head->prev->next = entry;
  head->prev = entry;
}

// The node that holds a link as its member.
#define NODE_OF(link, Node, member) reinterpret_cast<Node*>(reinterpret_cast<char*>(link) - offsetof(Node, member))

// An empty list is a head that points to itself. The static heads start out as null pointers,
// which IsEmpty would take for a filled list and a walk would follow, so they are set up once
// before use.
void EnsureHashes() {
  if (g_hashesReady) return;
  for (int i = 0; i < OrgDataProc::kHashHeads; ++i) {
    InitHead(&g_groupHash[i]);
    InitHead(&g_itemHash[i]);
  }
  g_hashesReady = true;
}

}  // namespace

OrgDataProc* OrgDataProc::Instance() {
  // Allocated and not deleted here, so the pointer stays valid until the process ends. The
  // constructor's reset creates the base group on the first call.
  static OrgDataProc* instance = new OrgDataProc;
  return instance;
}

OrgDataProc::OrgDataProc() { ResetOrganlStructure(1); }

OrgDataProc::~OrgDataProc() { ResetOrganlStructure(0); }

// Copies nothing: the groups and items live in the file-level tables, not in the instance.
OrgDataProc& OrgDataProc::operator=(const OrgDataProc&) { return *this; }

int OrgDataProc::InsertGroup(const tagGroup* group) {
  // An id may exist once per type: group 5 of type 0 and group 5 of type 1 can stand side by side,
  // but a second 5 of type 1 is refused with 0.
  if (!group || GetGroupById(group->dwId, group->nType)) return 0;
  auto* node = static_cast<_UGROUP*>(std::calloc(1, sizeof(_UGROUP)));
  if (!node) return 0;
  InitHead(&node->items);
  InitHead(&node->children);
  InitHead(&node->siblingLink);
  node->group = *group;
  AddTail(&node->hashLink, &g_groupHash[group->dwId % kGroupBuckets]);
  return 1;
}

int OrgDataProc::InsertItem(const tagItem* item) {
  if (!item) return 0;
  // Items are accepted only for a group of type 1 that is already in the hash. The item's own key
  // is not checked for duplicates; QueryItemInfo then returns the one inserted first.
  _UGROUP* group = GetGroupById(item->dwGroupId, 1);
  if (!group) return 0;
  auto* node = static_cast<_UITEM*>(std::calloc(1, sizeof(_UITEM)));
  auto* hashNode = static_cast<_ItemNode*>(std::calloc(1, sizeof(_ItemNode)));
  // Either allocation may have failed alone; free accepts null, so both are released without a
  // test and nothing has been linked yet.
  if (!node || !hashNode) {
    std::free(node);
    std::free(hashNode);
    return 0;
  }
  node->item = *item;
  AddTail(&node->groupLink, &group->items);
  hashNode->item = node;
  InsertItemToHash(hashNode);
  AddItemCount(item->dwGroupId, 1);
  return 1;
}

_UGROUP* OrgDataProc::GetGroupById(uint32_t id, int32_t type) {
  EnsureHashes();
  ListHead* head = &g_groupHash[id % kGroupBuckets];
  for (ListHead* link = head->next; link != head; link = link->next) {
    _UGROUP* group = NODE_OF(link, _UGROUP, hashLink);
    if (group->group.dwId == id && group->group.nType == type) return group;
  }
  return nullptr;
}

tagGroup* OrgDataProc::QueryGroupInfo(uint32_t id, int32_t type) {
  _UGROUP* group = GetGroupById(id, type);
  return group ? &group->group : nullptr;
}

// The caller must pass the same hashKey the item was stored with, since it selects the bucket; the
// match itself is on the text. The result points into the stored node and is valid until the next
// ResetOrganlStructure.
tagItem* OrgDataProc::QueryItemInfo(uint32_t hashKey, const char* key) {
  if (!key) return nullptr;
  ListHead* head = &g_itemHash[hashKey % kHashHeads];
  for (ListHead* link = head->next; link != head; link = link->next) {
    _UITEM* item = NODE_OF(link, _ItemNode, hashLink)->item;
    if (std::strncmp(item->item.szKey, key, sizeof(item->item.szKey)) == 0) return &item->item;
  }
  return nullptr;
}

void OrgDataProc::CreateGroupTree() {
  // A rebuild starts from unlinked groups, so nobody is linked twice.
  for (int i = 0; i < kGroupBuckets; ++i) {
    for (ListHead* link = g_groupHash[i].next; link != &g_groupHash[i]; link = link->next) {
      _UGROUP* group = NODE_OF(link, _UGROUP, hashLink);
      InitHead(&group->children);
      InitHead(&group->siblingLink);
    }
  }
  // Type 0 is preferred, which is what NewRootGroup inserts; a type 1 group with the base id
  // serves when there is none.
  g_root = GetGroupById(kBaseGroupId, 0);
  if (!g_root) g_root = GetGroupById(kBaseGroupId, 1);
  if (g_root) CreateGroupTree(g_root, 1);
}

// Scans the whole group hash for children of this group and descends into each as soon as it is
// linked. Parents are matched by id alone, so when two groups share an id, the first one reached
// takes the children. Siblings end up in bucket order, then insertion order, not in overall
// insertion order.
void OrgDataProc::CreateGroupTree(_UGROUP* group, int level) {
  for (int i = 0; i < kHashHeads && i < kGroupBuckets; ++i) {
    for (ListHead* link = g_groupHash[i].next; link != &g_groupHash[i]; link = link->next) {
      _UGROUP* child = NODE_OF(link, _UGROUP, hashLink);
      // A group already in the tree (or the root) is not taken again: a
      // loop of parent ids ends here.
      if (child == g_root || child->group.dwParentId != group->group.dwId || !IsEmpty(&child->siblingLink)) {
        continue;
      }
      AddTail(&child->siblingLink, &group->children);
      if (child->group.nType != 0) {
        LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kOrgChannel,
                                             "[CreateGroupTree] Create group tree success; level=%d", level);
      }
      CreateGroupTree(child, level + 1);
    }
  }
}

_UGROUP* OrgDataProc::GetRootGroup() { return g_root; }

// Children come before their parent, and the result is that of the callback for the group itself;
// results from below are not looked at. The callback must not free or unlink a group, because the
// parent's loop still reads its siblingLink.
int OrgDataProc::ListForEachGroupFromTree(_UGROUP* group, GroupCallback callback, void* user) {
  if (!group || !callback) return 0;
  for (ListHead* link = group->children.next; link != &group->children; link = link->next) {
    ListForEachGroupFromTree(NODE_OF(link, _UGROUP, siblingLink), callback, user);
  }
  return callback(group, user) ? 1 : 0;
}

int OrgDataProc::ListForEachItemFromTree(_UGROUP* group, ItemCallback callback) {
  if (!group || !callback) return 0;
  for (ListHead* link = group->children.next; link != &group->children; link = link->next) {
    ListForEachItemFromTree(NODE_OF(link, _UGROUP, siblingLink), callback);
  }
  for (ListHead* link = group->items.next; link != &group->items; link = link->next) {
    if (!callback(NODE_OF(link, _UITEM, groupLink))) return 0;
  }
  return 1;
}

// Unlike the tree walk, this also reaches groups that no parent chain ties to the root, and it
// ends at the first callback that returns 0.
int OrgDataProc::ListForEachGroupFromHash(GroupCallback callback, void* user) {
  if (!callback) return 0;
  EnsureHashes();
  for (int i = 0; i < kHashHeads; ++i) {
    for (ListHead* link = g_groupHash[i].next; link != &g_groupHash[i]; link = link->next) {
      if (!callback(NODE_OF(link, _UGROUP, hashLink), user)) return 0;
    }
  }
  return 1;
}

int OrgDataProc::ListForEachItemFromHash(ItemCallback callback) {
  if (!callback) return 0;
  EnsureHashes();
  for (int i = 0; i < kHashHeads; ++i) {
    for (ListHead* link = g_groupHash[i].next; link != &g_groupHash[i]; link = link->next) {
      _UGROUP* group = NODE_OF(link, _UGROUP, hashLink);
      for (ListHead* item = group->items.next; item != &group->items; item = item->next) {
        if (!callback(NODE_OF(item, _UITEM, groupLink))) return 0;
      }
    }
  }
  return 1;
}

ListHead* OrgDataProc::GetHashTable() {
  EnsureHashes();
  return g_groupHash;
}

ListHead* OrgDataProc::GetItemHashTable() {
  EnsureHashes();
  return g_itemHash;
}

// Raises the count of the item's group and of its ancestors, which are looked up as type 0. With
// group 7 under 3 under base group 1, an item in 7 counts in 7 and 3 but not in 1. An ancestor
// that is not in the hash yet ends the walk, so parents need to be inserted before items.
void OrgDataProc::AddItemCount(uint32_t groupId, int32_t type) {
  // Each group counts once per item, so a loop of parent ids ends the walk.
  std::vector<_UGROUP*> counted;
  while (groupId != kBaseGroupId) {
    _UGROUP* group = GetGroupById(groupId, type);
    if (!group || std::find(counted.begin(), counted.end(), group) != counted.end()) return;
    counted.push_back(group);
    ++group->group.nItemCount;
    groupId = group->group.dwParentId;
    type = 0;
  }
}

void OrgDataProc::InsertItemToHash(_ItemNode* node) {
  if (!node) return;
  EnsureHashes();
  AddTail(&node->hashLink, &g_itemHash[node->item->item.dwHashKey % kHashHeads]);
}

void OrgDataProc::NewRootGroup() {
  tagGroup base{};
  base.nType = 0;
  base.dwId = kBaseGroupId;
  base.dwParentId = 0;
  // The size includes the terminating zero: 12 characters, 13 bytes.
  std::memcpy(base.szName, kBaseGroupName, sizeof(kBaseGroupName));
  InsertGroup(&base);
}

void OrgDataProc::ResetOrganlStructure(int flag) {
  EnsureHashes();
  // Everything goes, whether or not a tree was built and whether or not a
  // group was reachable from the root.
  DestroyItemHash();
  DestroyAllGroups();
  g_root = nullptr;
  for (int i = 0; i < kHashHeads; ++i) {
    InitHead(&g_groupHash[i]);
    InitHead(&g_itemHash[i]);
  }
  if (flag) NewRootGroup();
}

// Frees the items along with their groups, each unlinked before it is freed so that the loop never
// reads a released node.
void OrgDataProc::DestroyAllGroups() {
  for (int i = 0; i < kHashHeads; ++i) {
    ListHead* head = &g_groupHash[i];
    while (!IsEmpty(head)) {
      ListHead* link = head->next;
      head->next = link->next;
      link->next->prev = head;
      _UGROUP* group = NODE_OF(link, _UGROUP, hashLink);
      while (!IsEmpty(&group->items)) {
        ListHead* itemLink = group->items.next;
        group->items.next = itemLink->next;
        itemLink->next->prev = &group->items;
        std::free(NODE_OF(itemLink, _UITEM, groupLink));
      }
      std::free(group);
    }
  }
}

// Frees the _ItemNode wrappers alone; the items they point to belong to the group lists and go in
// DestroyAllGroups. The two must run together, or the hash would keep pointers to freed items.
void OrgDataProc::DestroyItemHash() {
  for (int i = 0; i < kHashHeads; ++i) {
    ListHead* head = &g_itemHash[i];
    while (!IsEmpty(head)) {
      ListHead* link = head->next;
      head->next = link->next;
      link->next->prev = head;
      std::free(NODE_OF(link, _ItemNode, hashLink));
    }
  }
}
