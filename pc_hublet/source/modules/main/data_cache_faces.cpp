/*
 * Keeps the face section: details, consumption records and tag items per user, the tag
 * definitions, likes and guides, and two list objects made on demand. Incoming rows are upserted,
 * each type with its own identity, and the getters scan the vectors and copy matches out. Keys are
 * char arrays compared as text. ClearFaces empties the whole section and relies on RemoveFaceUser
 * for the per-user part.
 */
#include <algorithm>
#include <cstring>

#include "modules/main/data_cache.h"
#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

namespace {

// Taking the field as an array reference keeps its size N in the type, where a plain pointer would
// lose it. The key must not be null; the methods below check that before they compare.
template <size_t N>
bool FaceKeyIs(const char (&field)[N], const char* key) {
  return vexbase::FieldText(field) == key;
}

template <size_t N>
bool SameFaceKey(const char (&a)[N], const char (&b)[N]) {
  return vexbase::FieldText(a) == vexbase::FieldText(b);
}

}  // namespace

FaceListPage* CDataCache::GetFaceList(bool second) {
  std::unique_ptr<FaceListPage>& list = m_faceLists[second ? 1 : 0];
  // If the object cannot be allocated, nothrow gives null instead of an exception. The slot then
  // stays empty, so the next call tries again.
  if (!list) list.reset(new (std::nothrow) FaceListPage);
  return list.get();
}

void CDataCache::ClearFaces() {
  m_facePrivacy = {};
  // Destroys the list objects, so a pointer taken from GetFaceList before this must not be used
  // afterwards; the next call makes a new object.
  m_faceLists[0].reset();
  m_faceLists[1].reset();
  RemoveFaceUser(nullptr);
  m_faceTags.clear();
  m_faceLikes.clear();
  m_faceGuides.clear();
}

void CDataCache::SetFaceUserDetail(const SdkFaceUserDetailInfo* detail) {
  if (detail)
    Upsert(m_faceDetails, *detail,
           [](const SdkFaceUserDetailInfo& a, const SdkFaceUserDetailInfo& b) { return SameFaceKey(a.id, b.id); });
}

int CDataCache::GetFaceUserDetail(const char* key, SdkFaceUserDetailInfo* out) const {
  if (!key) return -1;
  return FindFirst(m_faceDetails, out, [key](const SdkFaceUserDetailInfo& d) { return FaceKeyIs(d.id, key); });
}

void CDataCache::SetFaceUserRecord(const SdkFaceConsumptionInfo* record) {
  if (record)
    Upsert(m_faceRecords, *record, [](const SdkFaceConsumptionInfo& a, const SdkFaceConsumptionInfo& b) {
      return SameFaceKey(a.user_id, b.user_id);
    });
}

int CDataCache::GetFaceUserRecord(const char* key, SdkFaceConsumptionInfo* out) const {
  if (!key) return -1;
  return FindFirst(m_faceRecords, out, [key](const SdkFaceConsumptionInfo& r) { return FaceKeyIs(r.user_id, key); });
}

void CDataCache::AddFaceUserItem(const SdkFaceTagItem* item) {
  if (item)
    Upsert(m_faceItems, *item, [](const SdkFaceTagItem& a, const SdkFaceTagItem& b) {
      // A user can carry several tags, so user and tag together identify a row: tags 1 and 2 of
      // one user are two rows, and tag 1 sent again replaces the first.
      return SameFaceKey(a.id, b.id) && a.tag_id == b.tag_id;
    });
}

int CDataCache::GetFaceUserItems(const char* key, std::vector<SdkFaceTagItem>* out) const {
  // A null argument gives -1 and leaves the output untouched. A key without items still gives 0,
  // with an empty list.
  if (!key || !out) return -1;
  out->clear();
  for (const SdkFaceTagItem& item : m_faceItems)
    if (FaceKeyIs(item.id, key)) out->push_back(item);
  return 0;
}

void CDataCache::RemoveFaceUser(const char* key) {
  if (!key) {
    m_faceDetails.clear();
    m_faceRecords.clear();
    m_faceItems.clear();
    return;
  }
  // The upserts keep one detail and one record per key, so removing the first match is enough here
  // and for the record below.
  auto detail = std::find_if(m_faceDetails.begin(), m_faceDetails.end(),
                             [key](const SdkFaceUserDetailInfo& d) { return FaceKeyIs(d.id, key); });
  if (detail != m_faceDetails.end()) m_faceDetails.erase(detail);
  auto record = std::find_if(m_faceRecords.begin(), m_faceRecords.end(),
                             [key](const SdkFaceConsumptionInfo& r) { return FaceKeyIs(r.user_id, key); });
  if (record != m_faceRecords.end()) m_faceRecords.erase(record);
  // Items can be several per user, so each match is erased, not just the first.
  std::erase_if(m_faceItems, [key](const SdkFaceTagItem& item) { return FaceKeyIs(item.id, key); });
}

void CDataCache::UpdateFaceTag(const SdkFaceTagItem* tag) {
  // Only tag_id counts here, although AddFaceUserItem also compares id on the same type. A tag
  // sent with a different id but a known tag_id replaces the stored one.
  if (tag) Upsert(m_faceTags, *tag, [](const SdkFaceTagItem& a, const SdkFaceTagItem& b) { return a.tag_id == b.tag_id; });
}

// Identity is uid, while GetFaceLikeUsers selects by user_id. An entry sent again with another
// user_id therefore moves to that owner's list instead of appearing in both.
void CDataCache::SetFaceLikeUser(const SdkFaceUserLikeItem* user) {
  if (user)
    Upsert(m_faceLikes, *user,
           [](const SdkFaceUserLikeItem& a, const SdkFaceUserLikeItem& b) { return SameFaceKey(a.uid, b.uid); });
}

int CDataCache::GetFaceLikeUsers(std::vector<SdkFaceUserLikeItem>* out, const char* ownerKey) const {
  if (!ownerKey || !out) return -1;
  out->clear();
  for (const SdkFaceUserLikeItem& user : m_faceLikes)
    if (FaceKeyIs(user.user_id, ownerKey)) out->push_back(user);
  return 0;
}

void CDataCache::SetFaceGuide(const SdkFaceUserGuideInfo* guide) {
  if (guide)
    Upsert(m_faceGuides, *guide, [](const SdkFaceUserGuideInfo& a, const SdkFaceUserGuideInfo& b) {
      // The same user_id in stores 5 and 6 gives two rows, one for each store.
      return a.store_id == b.store_id && SameFaceKey(a.user_id, b.user_id);
    });
}

// Returns the number of guides, and 0 for a null output, where GetFaceLikeUsers and
// GetFaceUserItems return 0 for success and -1 for a null argument. The ownerId is matched against
// the store id.
int CDataCache::GetFaceGuides(std::vector<SdkFaceUserGuideInfo>* out, int ownerId) const {
  if (!out) return 0;
  out->clear();
  for (const SdkFaceUserGuideInfo& guide : m_faceGuides)
    if (guide.store_id == ownerId) out->push_back(guide);
  return static_cast<int>(out->size());
}
