#pragma once
// The saved play windows of the signed-in account (which channel played in
// which window of the live or playback page) and its flipped channels, in
// user_info.db of the account's user folder. Both stores follow the account
// the login module names: a new account gets its own file and an emptied
// cache, so one account's windows never show in another's session.
#include <vexor/recdb/db_player_record.h>
#include <vexor/recdb/db_video_flip.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hublet/play_wnd_info.h"

class PlayerRecordStore {
 public:
  static PlayerRecordStore* GetInstance();

  // The account whose rows are kept; its user folder holds the file.
  void SetAccount(const std::string& account);
  // Reloads the account's rows into the cache; their number.
  int SelectPlayerRecords();
  // kind 1 live, 2 playback; -1 for a kind below 1, else recdb's result.
  int InsertPlayerRecord(const PlayWndInfo* window, int kind, int windowIndex);
  // The window's row of that kind (1 live, 2 playback).
  int DeletePlayerRecord(const PlayWndInfo* window, int kind);
  // Two live windows exchanged: the rows of a and b swap windows.
  int UpdatePlayerRecord(int a, int b);
  int DeleteAll();
  std::vector<Player_Record> Cached();
  const std::string& DatabasePath() const { return m_path; }

 private:
  PlayerRecordStore();
  void Open();
  int SelectLocked();

  std::mutex m_mutex;
  std::string m_account;
  std::string m_path;
  std::unique_ptr<DbPlayerRecord> m_db;
  std::vector<Player_Record> m_cached;
};

class VideoFlipStore {
 public:
  static VideoFlipStore* GetInstance();
  void SetAccount(const std::string& account);
  int SetVideoFlip(const std::string& deviceKey, int channel, int flip);
  int DeleteVideoFlip(const std::string& deviceKey, int channel, int flip);
  int GetVideoFlip(const std::string& deviceKey, int channel);

 private:
  VideoFlipStore();
  void Open();
  // The row of this account's channel; the caller holds the mutex.
  Video_Flip RowLocked(const std::string& deviceKey, int channel, int flip) const;

  std::mutex m_mutex;
  std::string m_account;
  std::unique_ptr<DbVideoFlip> m_db;
};
