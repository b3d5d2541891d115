#pragma once
// The business data the main module fetches for the analytics pages. This
// holds the in-store listening section: bind lists per owner with their
// query throttle, audio lists per owner and the last audio query. Records
// are copied in and out by value. The cache belongs to one account: when
// another account signs in, everything it held is dropped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TymbrBind {
  char bindText[64];
  int32_t bindValue;
  int32_t ownerKey;
};

struct TymbrAudio {
  char audioId[64];
  char ownerKey[64];
  int32_t startTime;  // seconds
  int32_t endTime;
};

struct TymbrQuery {
  char queryKey[64];
  int32_t kind;
  int32_t startTime;
  int32_t endTime;
  int32_t queryTime;  // seconds
};

class CDataCache {
 public:
  // The cache of the signed-in account, emptied first when the account
  // changed since the last use.
  static CDataCache* GetInstance();

  // 1 when the audio list must be requested (the query is new, covers more
  // than the last one, or the last answer is older than five minutes), and
  // the query is kept; 0 when the cached lists answer it.
  int CheckTymbrQuery(const TymbrQuery* query);
  void AddTymbrAudio(const TymbrAudio* audio);
  // The owner's audios overlapping [start, end] by more than a point, in
  // start order; their number.
  int GetTymbrAudios(const char* owner, int start, int end, std::vector<TymbrAudio>* out);
  void FindTymbrAudio(const char* owner, const char* id, TymbrAudio* out);
  // An empty text empties every owner's list.
  void RemoveTymbrAudio(const char* owner);
  // False while the owner's binds were queried less than 60 s ago; else the
  // owner's list is emptied for the new answer.
  bool CanQueryTymbrBind(int key);
  void AddTymbrBind(const TymbrBind* bind);
  bool FindTymbrBind(int owner, const char* text, int value);

 private:
  CDataCache() = default;
  void Clear();

  std::string m_owner;  // the user folder of the account the data belongs to
  std::map<int32_t, std::vector<TymbrBind>> m_binds;
  std::map<int32_t, int32_t> m_bindQueryTimes;
  std::map<std::string, std::vector<TymbrAudio>> m_audios;
  TymbrQuery m_lastQuery{};
};
