/*
 * Keeps two tables of the signed-in account in one database file: which channel played in which
 * window, and which channels are flipped. Each store is a process-wide instance that serialises
 * its work with its own mutex and hands filled rows to a recdb object. The play-window store also
 * keeps a copy of the rows, refreshed by a select or a window swap but not by inserts and deletes.
 * SetAccount has to come before the row calls, because the account it stores is written into each
 * row or select.
 */
#include "modules/login/player_record_store.h"

#include <corekit/common_func.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include "hub/folders.h"

namespace {

constexpr const char* kPlayerTable = "PlayerRecordIndexTable";
constexpr int kLiveKind = 1;

std::string Now() { return CommonFunc::GetInstance()->GetDateTime("%04d-%02d-%02d %02d:%02d:%02d"); }

std::string DatabasePathFor() { return GetUserFolder() + "user_info.db"; }

}  // namespace

PlayerRecordStore* PlayerRecordStore::GetInstance() {
  static PlayerRecordStore* instance = new PlayerRecordStore;
  return instance;
}

PlayerRecordStore::PlayerRecordStore() { Open(); }

// Runs in the constructor or with the mutex held. The cache is emptied because its rows came from
// the file used before.
void PlayerRecordStore::Open() {
  m_path = DatabasePathFor();
  vexbase::EnsureFolder(GetUserFolder());
  m_db = std::make_unique<DbPlayerRecord>(m_path, kPlayerTable);
  m_cached.clear();
}

// The path, not the account text, decides whether the database is reopened, so GetUserFolder must
// already give the new account's folder when this is called.
void PlayerRecordStore::SetAccount(const std::string& account) {
  std::lock_guard lock(m_mutex);
  m_account = account;
  if (DatabasePathFor() != m_path) Open();
}

// The caller holds m_mutex. It is not recursive, so UpdatePlayerRecord uses this and not
// SelectPlayerRecords, which would lock it again.
int PlayerRecordStore::SelectLocked() {
  // Reloaded whole, so a second login of the same account lists each row once.
  std::vector<Player_Record> rows;
  m_db->SelectPlayerRecord(m_account, rows);
  m_cached = std::move(rows);
  return static_cast<int>(m_cached.size());
}

int PlayerRecordStore::SelectPlayerRecords() {
  std::lock_guard lock(m_mutex);
  return SelectLocked();
}

// A null window gives -1 too. The cache is left as it was, so Cached shows the new row only after
// the next select.
int PlayerRecordStore::InsertPlayerRecord(const PlayWndInfo* window, int kind, int windowIndex) {
  if (kind < 1 || !window) return -1;
  std::lock_guard lock(m_mutex);
  Player_Record row;
  row.account = m_account;
  row.channelKey = vexbase::FieldText(window->achDeviceSn);
  row.time = Now();
  row.storeId = window->nStoreId;
  row.deviceId = window->nDeviceAutoId;
  row.channel = window->nChannelIndex;
  row.kind = kind;
  row.window = windowIndex;
  return m_db->Insert(row);
}

int PlayerRecordStore::DeletePlayerRecord(const PlayWndInfo* window, int kind) {
  if (!window) return 0;
  std::lock_guard lock(m_mutex);
  // The row serves as a search key here: time and window are not filled in.
  Player_Record row;
  row.account = m_account;
  row.channelKey = vexbase::FieldText(window->achDeviceSn);
  row.storeId = window->nStoreId;
  row.deviceId = window->nDeviceAutoId;
  row.channel = window->nChannelIndex;
  row.kind = kind;
  return m_db->Delete(row);
}

int PlayerRecordStore::UpdatePlayerRecord(int a, int b) {
  std::lock_guard lock(m_mutex);
  // Swaps on fresh rows, so windows inserted since the last select take part.
  SelectLocked();
  for (Player_Record& row : m_cached) {
    if (row.kind != kLiveKind) continue;
    // With a = 0 and b = 2, a row in window 0 moves to 2 and one in 2 moves to 0. The else keeps a
    // row just moved from being moved back. A live row in window 1 is written back unchanged.
    if (row.window == a)
      row.window = b;
    else if (row.window == b)
      row.window = a;
    m_db->Update(row);
  }
  // Counts all rows of the account, playback rows included, not just the swapped ones.
  return static_cast<int>(m_cached.size());
}

int PlayerRecordStore::DeleteAll() {
  std::lock_guard lock(m_mutex);
  return m_db->DeleteAll(m_account);
}

std::vector<Player_Record> PlayerRecordStore::Cached() {
  std::lock_guard lock(m_mutex);
  return m_cached;
}

VideoFlipStore* VideoFlipStore::GetInstance() {
  static VideoFlipStore* instance = new VideoFlipStore;
  return instance;
}

VideoFlipStore::VideoFlipStore() { Open(); }

void VideoFlipStore::Open() { m_db = std::make_unique<DbVideoFlip>(DatabasePathFor(), kPlayerTable); }

void VideoFlipStore::SetAccount(const std::string& account) {
  std::lock_guard lock(m_mutex);
  // Compared before m_account is overwritten; the other order would never see a change.
  if (account != m_account) Open();
  m_account = account;
}

Video_Flip VideoFlipStore::RowLocked(const std::string& deviceKey, int channel, int flip) const {
  Video_Flip row;
  row.channel = channel;
  row.flip = flip;
  row.account = m_account;
  row.deviceKey = deviceKey;
  return row;
}

int VideoFlipStore::SetVideoFlip(const std::string& deviceKey, int channel, int flip) {
  std::lock_guard lock(m_mutex);
  Video_Flip row = RowLocked(deviceKey, channel, flip);
  row.time = Now();
  return m_db->Insert(row);
}

int VideoFlipStore::DeleteVideoFlip(const std::string& deviceKey, int channel, int flip) {
  std::lock_guard lock(m_mutex);
  Video_Flip row = RowLocked(deviceKey, channel, flip);
  return m_db->Delete(row);
}

int VideoFlipStore::GetVideoFlip(const std::string& deviceKey, int channel) {
  std::lock_guard lock(m_mutex);
  // The row starts with flip 0, which is the answer if the select leaves the row untouched.
  Video_Flip row = RowLocked(deviceKey, channel, 0);
  m_db->SelectVideoFlipValue(row);
  return row.flip;
}
