#pragma once
// An in-memory organisation: groups nested in a tree and the items (such as
// devices) that belong to groups, with hash tables for look-up by id and by
// key. All state is process-wide: every instance works on the same store,
// which always holds at least the base group (type 0, id 1). Not locked:
// use it from one thread.
#include <cstddef>
#include <cstdint>

#include "hublet/export.h"

struct HUBLET_API ListHead {
  ListHead* next;
  ListHead* prev;
};

struct HUBLET_API tagGroup {
  int32_t nType;        // 1 a group that owns items, 0 an upper level
  uint32_t dwId;        // unique together with nType
  uint32_t dwParentId;  // 0 for the base group
  char szName[128];
  int32_t nStoreId;     // carried, not read by the store
  int32_t nFlags;       // carried, not read by the store
  int32_t nItemCount;   // items below the group, counted by the store
};
static_assert(sizeof(tagGroup) == 152);
static_assert(offsetof(tagGroup, szName) == 12);
static_assert(offsetof(tagGroup, nItemCount) == 148);

struct HUBLET_API tagItem {
  uint32_t dwGroupId;   // the owning group (of type 1)
  char szKey[64];       // compared byte for byte by QueryItemInfo
  char szName[128];     // carried, not read
  uint32_t dwHashKey;   // places the item in the item hash
  int32_t nStatus;      // carried, not read
  int32_t nUserData;    // carried, not read
};
static_assert(sizeof(tagItem) == 208);
static_assert(offsetof(tagItem, dwHashKey) == 196);

struct HUBLET_API _UITEM {
  ListHead groupLink;  // in the owning group's items list
  tagItem item;
};

struct HUBLET_API _UGROUP {
  ListHead items;
  ListHead children;
  ListHead hashLink;
  ListHead siblingLink;  // in the parent's children list
  tagGroup group;
};

struct HUBLET_API _ItemNode {
  ListHead hashLink;
  _UITEM* item;
};

class HUBLET_API OrgDataProc {
 public:
  static constexpr int kHashHeads = 20000;
  static constexpr int kGroupBuckets = 200;

  typedef int (*GroupCallback)(_UGROUP* group, void* user);
  typedef int (*ItemCallback)(_UITEM* item);

  static OrgDataProc* Instance();
  OrgDataProc();
  virtual ~OrgDataProc();
  OrgDataProc(const OrgDataProc&) = delete;
  OrgDataProc& operator=(const OrgDataProc& other);

  int InsertGroup(const tagGroup* group);
  int InsertItem(const tagItem* item);
  _UGROUP* GetGroupById(uint32_t id, int32_t type);
  tagGroup* QueryGroupInfo(uint32_t id, int32_t type);
  tagItem* QueryItemInfo(uint32_t hashKey, const char* key);
  // Links every group under its parent, starting from the group of id 1,
  // which becomes the root (none when no such group). Each group joins the
  // tree once, so a second build or a loop of parent ids is harmless.
  void CreateGroupTree();
  _UGROUP* GetRootGroup();
  int ListForEachGroupFromTree(_UGROUP* group, GroupCallback callback, void* user);
  int ListForEachItemFromTree(_UGROUP* group, ItemCallback callback);
  int ListForEachGroupFromHash(GroupCallback callback, void* user);
  int ListForEachItemFromHash(ItemCallback callback);
  ListHead* GetHashTable();
  ListHead* GetItemHashTable();
  // Frees every group and item; with a non-zero flag the base group is put
  // back.
  void ResetOrganlStructure(int flag);

 protected:
  void CreateGroupTree(_UGROUP* group, int level);
  void AddItemCount(uint32_t groupId, int32_t type);
  void InsertItemToHash(_ItemNode* node);
  void NewRootGroup();

 private:
  void DestroyAllGroups();
  void DestroyItemHash();
};
