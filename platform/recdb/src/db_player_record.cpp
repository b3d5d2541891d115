/*
 * Keeps saved player channels as SQLite rows under a logical table name and an account, with
 * passwords sealed before they are written. Each operation locks the database object's mutex,
 * calls Begin to clear the last error and then binds its values to numbered SQL parameters. Saving
 * replaces what the same account, kind and window held before; reading goes on past a password it
 * cannot unseal. The details of a failure stay in the database object until the next operation
 * begins.
 */
#include "vexor/recdb/db_player_record.h"

#include "database.h"
#include "statement.h"

namespace {

// Part of the context that seals these passwords: with another text here, values already stored
// would fail their integrity check.
constexpr std::string_view kPlayerFamily = "player";

// Binds the fields that tell one saved channel from another: ?1 table,
// ?2 account, ?3 kind, ?4 channel key, ?5 store id, ?6 device id, ?7 channel.
void BindPlayerChannel(vexrecdb::Statement& statement, const std::string& table, const Player_Record& row) {
  statement.Bind(1, table).Bind(2, row.account).Bind(3, row.kind).Bind(4, row.channelKey);
  statement.Bind(5, row.storeId).Bind(6, row.deviceId).Bind(7, row.channel);
}

// Follows the numbering of BindPlayerChannel, so further parameters of a statement start at ?8.
// The window and the time are not part of a channel's identity.
constexpr const char* kSamePlayerChannel =
    " table_name = ?1 AND account = ?2 AND kind = ?3 AND channel_key = ?4"
    " AND store_id = ?5 AND device_id = ?6 AND channel = ?7";

}  // namespace

struct DbPlayerRecord::Impl {
  Impl(const std::string& path, const std::string& table) : db(path), table(table) {}
  vexrecdb::Database db;
  std::string table;
};

DbPlayerRecord::DbPlayerRecord(const std::string& databasePath, const std::string& table)
    : impl_(std::make_unique<Impl>(databasePath, table)) {}

DbPlayerRecord::~DbPlayerRecord() = default;

// Returns the number of rows, 0 when the account has none, or -1 on failure with the list empty.
int DbPlayerRecord::SelectPlayerRecord(const std::string& account, std::vector<Player_Record>& rows) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  rows.clear();
  if (!db.Begin()) return -1;
  vexrecdb::Statement read(db.Handle(),
                           "SELECT password_sealed, key_id, channel_key, spare, time, store_id, device_id,"
                           " channel, kind, window_index FROM player_records"
                           " WHERE table_name = ?1 AND account = ?2 ORDER BY id");
  read.Bind(1, impl_->table).Bind(2, account);
  // One context serves the whole loop because the query returns rows of a single table and
  // account.
  const std::string context = vexrecdb::SealContext(kPlayerFamily, impl_->table, account);
  while (read.NextRow()) {
    Player_Record row;
    row.account = account;
    std::string why;
    // Unseal clears the password before it does anything else, so a failed row is still returned,
    // with an empty password. The count can therefore be positive while LastError reports the
    // first such failure.
    const RecdbError error = db.Vault().Unseal({read.Blob(0), read.Blob(1)}, context, row.password, why);
    if (error != RecdbError::kNone) db.Note(error, "password of a player record: " + why);
    row.channelKey = read.Text(2);
    row.spare = read.Text(3);
    row.time = read.Text(4);
    row.storeId = read.Int(5);
    row.deviceId = read.Int(6);
    row.channel = read.Int(7);
    row.kind = read.Int(8);
    row.window = read.Int(9);
    rows.push_back(std::move(row));
  }
  // NextRow also ends the loop on an error, so a partly read list is dropped here rather than
  // returned as complete.
  if (read.Failed()) {
    rows.clear();
    db.FailSql("reading player records failed");
    return -1;
  }
  return static_cast<int>(rows.size());
}

int DbPlayerRecord::Insert(const Player_Record& row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  vexrecdb::Sealed sealed;
  std::string why;
  // Sealing comes before the transaction, so a key failure leaves the stored rows untouched. Fail
  // returns false, which becomes the 0 of this method.
  const RecdbError error =
      db.Vault().Seal(row.password, vexrecdb::SealContext(kPlayerFamily, impl_->table, row.account), sealed, why);
  if (error != RecdbError::kNone) return db.Fail(error, why);

  vexrecdb::Transaction transaction(db.Handle());
  if (!transaction.Started()) return db.FailSql("cannot start a transaction");
  // Clears the window for this account and kind. If window 3 held channel 1 and channel 5 is saved
  // there, channel 1's row goes, while a row for window 4 stays.
  vexrecdb::Statement remove(db.Handle(),
                             "DELETE FROM player_records"
                             " WHERE table_name = ?1 AND account = ?2 AND kind = ?3 AND window_index = ?4");
  remove.Bind(1, impl_->table).Bind(2, row.account).Bind(3, row.kind).Bind(4, row.window);
  vexrecdb::Statement add(db.Handle(),
                          "INSERT INTO player_records (table_name, account, kind, channel_key, store_id,"
                          " device_id, channel, password_sealed, key_id, spare, time, window_index)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  BindPlayerChannel(add, impl_->table, row);
  add.BindBlob(8, sealed.blob).BindBlob(9, sealed.keyId).Bind(10, row.spare).Bind(11, row.time).Bind(12, row.window);
  // Delete, insert and commit succeed together or the old row stays. The new row gets a higher id,
  // so it moves to the end of the list that SelectPlayerRecord returns.
  if (!remove.Run() || !add.Run() || !transaction.Commit()) return db.FailSql("saving a player record failed");
  return 1;
}

// Ignores the row's window and time: a channel saved in windows 1 and 3 loses both rows.
int DbPlayerRecord::Delete(const Player_Record& row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  const std::string sql = std::string("DELETE FROM player_records WHERE") + kSamePlayerChannel;
  vexrecdb::Statement remove(db.Handle(), sql.c_str());
  BindPlayerChannel(remove, impl_->table, row);
  return remove.Run() ? 1 : db.FailSql("deleting a player record failed");
}

int DbPlayerRecord::Update(const Player_Record& row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  // Moves a saved channel to another window. The time must match as well, which picks one record
  // when the same channel was saved more than once at different times.
  const std::string sql =
      std::string("UPDATE player_records SET window_index = ?8 WHERE") + kSamePlayerChannel + " AND time = ?9";
  vexrecdb::Statement update(db.Handle(), sql.c_str());
  BindPlayerChannel(update, impl_->table, row);
  update.Bind(8, row.window).Bind(9, row.time);
  return update.Run() ? 1 : db.FailSql("updating a player record failed");
}

// Removes the account's rows under this object's table name; rows under other names in the same
// file stay.
int DbPlayerRecord::DeleteAll(const std::string& account) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  vexrecdb::Statement remove(db.Handle(), "DELETE FROM player_records WHERE table_name = ?1 AND account = ?2");
  remove.Bind(1, impl_->table).Bind(2, account);
  return remove.Run() ? 1 : db.FailSql("deleting player records failed");
}

bool DbPlayerRecord::IsOpen() const { return impl_->db.IsOpen(); }
RecdbError DbPlayerRecord::LastError() const { return impl_->db.LastError(); }
std::string DbPlayerRecord::LastErrorText() const { return impl_->db.LastErrorText(); }
