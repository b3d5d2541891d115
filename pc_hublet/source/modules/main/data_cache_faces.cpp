#include "modules/main/data_cache.h"

#include <algorithm>
#include <cstring>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

FaceList* CDataCache::GetFaceList(bool second) {
  std::unique_ptr<FaceList>& list = m_faceLists[second ? 1 : 0];
  if (!list) list.reset(new (std::nothrow) FaceList);
  return list.get();
}

void CDataCache::ClearFaces() {
  std::fill(std::begin(m_facePrivacy), std::end(m_facePrivacy), 0);
  m_faceLists[0].reset();
  m_faceLists[1].reset();
  RemoveFaceUser(nullptr);
  m_faceTags.clear();
  m_faceLikes.clear();
  m_faceGuides.clear();
}

void CDataCache::SetFaceUserDetail(const FaceUserDetail* detail) {
  if (detail)
    Upsert(m_faceDetails, *detail,
           [](const FaceUserDetail& a, const FaceUserDetail& b) { return vexbase::FieldText(a.faceKey) == vexbase::FieldText(b.faceKey); });
}

int CDataCache::GetFaceUserDetail(const char* key, FaceUserDetail* out) const {
  if (!key) return -1;
  return FindFirst(m_faceDetails, out, [key](const FaceUserDetail& d) { return vexbase::FieldText(d.faceKey) == key; });
}

void CDataCache::SetFaceUserRecord(const FaceUserRecord* record) {
  if (record)
    Upsert(m_faceRecords, *record,
           [](const FaceUserRecord& a, const FaceUserRecord& b) { return vexbase::FieldText(a.faceKey) == vexbase::FieldText(b.faceKey); });
}

int CDataCache::GetFaceUserRecord(const char* key, FaceUserRecord* out) const {
  if (!key) return -1;
  return FindFirst(m_faceRecords, out, [key](const FaceUserRecord& r) { return vexbase::FieldText(r.faceKey) == key; });
}

void CDataCache::AddFaceUserItem(const FaceUserItem* item) {
  if (item)
    Upsert(m_faceItems, *item, [](const FaceUserItem& a, const FaceUserItem& b) {
      return vexbase::FieldText(a.faceKey) == vexbase::FieldText(b.faceKey) && a.itemId == b.itemId;
    });
}

int CDataCache::GetFaceUserItems(const char* key, std::vector<FaceUserItem>* out) const {
  if (!key || !out) return -1;
  out->clear();
  for (const FaceUserItem& item : m_faceItems)
    if (vexbase::FieldText(item.faceKey) == key) out->push_back(item);
  return 0;
}

void CDataCache::RemoveFaceUser(const char* key) {
  if (!key) {
    m_faceDetails.clear();
    m_faceRecords.clear();
    m_faceItems.clear();
    return;
  }
  auto detail = std::find_if(m_faceDetails.begin(), m_faceDetails.end(),
                             [key](const FaceUserDetail& d) { return vexbase::FieldText(d.faceKey) == key; });
  if (detail != m_faceDetails.end()) m_faceDetails.erase(detail);
  auto record = std::find_if(m_faceRecords.begin(), m_faceRecords.end(),
                             [key](const FaceUserRecord& r) { return vexbase::FieldText(r.faceKey) == key; });
  if (record != m_faceRecords.end()) m_faceRecords.erase(record);
  std::erase_if(m_faceItems, [key](const FaceUserItem& item) { return vexbase::FieldText(item.faceKey) == key; });
}

void CDataCache::UpdateFaceTag(const FaceUserItem* tag) {
  if (tag) Upsert(m_faceTags, *tag, [](const FaceUserItem& a, const FaceUserItem& b) { return a.itemId == b.itemId; });
}

void CDataCache::SetFaceLikeUser(const FaceLikeUser* user) {
  if (user)
    Upsert(m_faceLikes, *user,
           [](const FaceLikeUser& a, const FaceLikeUser& b) { return vexbase::FieldText(a.likeKey) == vexbase::FieldText(b.likeKey); });
}

int CDataCache::GetFaceLikeUsers(std::vector<FaceLikeUser>* out, const char* ownerKey) const {
  if (!ownerKey || !out) return -1;
  out->clear();
  for (const FaceLikeUser& user : m_faceLikes)
    if (vexbase::FieldText(user.ownerKey) == ownerKey) out->push_back(user);
  return 0;
}

void CDataCache::SetFaceGuide(const FaceGuide* guide) {
  if (guide)
    Upsert(m_faceGuides, *guide,
           [](const FaceGuide& a, const FaceGuide& b) { return vexbase::FieldText(a.guideKey) == vexbase::FieldText(b.guideKey); });
}

int CDataCache::GetFaceGuides(std::vector<FaceGuide>* out, int ownerId) const {
  if (!out) return 0;
  out->clear();
  for (const FaceGuide& guide : m_faceGuides)
    if (guide.ownerId == ownerId) out->push_back(guide);
  return static_cast<int>(out->size());
}
