/*
 * Remembers for each account, device key and channel how its picture is flipped, in one SQLite row
 * per channel. Insert writes or overwrites that row in a single statement, with the row's password
 * sealed first, while the lookup reads the flip value alone and so needs no key file. Every
 * operation runs under the database mutex and starts with Begin, which resets the last error and
 * stops the work when the database is not open.
 */
#include "vexor/recdb/db_video_flip.h"

#include "database.h"
#include "statement.h"

namespace {

// Enters the seal context, so it must stay the same for as long as stored values are to be
// unsealed.
constexpr std::string_view kFlipFamily = "flip";

// ?1 table, ?2 account, ?3 device key, ?4 channel: the one row of a channel.
void BindFlipChannel(vexrecdb::Statement& statement, const std::string& table, const Video_Flip& row) {
  statement.Bind(1, table).Bind(2, row.account).Bind(3, row.deviceKey).Bind(4, row.channel);
}

// The four columns are those of the table's UNIQUE constraint, so this condition matches one row
// at most.
constexpr const char* kSameFlipChannel = " table_name = ?1 AND account = ?2 AND device_key = ?3 AND channel = ?4";

}  // namespace

struct DbVideoFlip::Impl {
  Impl(const std::string& path, const std::string& table) : db(path), table(table) {}
  vexrecdb::Database db;
  std::string table;
};

DbVideoFlip::DbVideoFlip(const std::string& databasePath, const std::string& table)
    : impl_(std::make_unique<Impl>(databasePath, table)) {}

DbVideoFlip::~DbVideoFlip() = default;

int DbVideoFlip::Insert(const Video_Flip& row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  vexrecdb::Sealed sealed;
  std::string why;
  const RecdbError error =
      db.Vault().Seal(row.password, vexrecdb::SealContext(kFlipFamily, impl_->table, row.account), sealed, why);
  if (error != RecdbError::kNone) return db.Fail(error, why);
  // The conflict target has to name the columns of the UNIQUE constraint. If a channel stored with
  // flip 0 is saved with flip 1, its row keeps its id and takes the new flip, password, key id and
  // time. Being one statement, it needs no explicit transaction.
  vexrecdb::Statement upsert(db.Handle(),
                             "INSERT INTO video_flips"
                             " (table_name, account, device_key, channel, flip, password_sealed, key_id, time)"
                             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                             " ON CONFLICT (table_name, account, device_key, channel) DO UPDATE SET"
                             " flip = excluded.flip, password_sealed = excluded.password_sealed,"
                             " key_id = excluded.key_id, time = excluded.time");
  BindFlipChannel(upsert, impl_->table, row);
  upsert.Bind(5, row.flip).BindBlob(6, sealed.blob).BindBlob(7, sealed.keyId).Bind(8, row.time);
  return upsert.Run() ? 1 : db.FailSql("saving a video flip failed");
}

int DbVideoFlip::Delete(const Video_Flip& row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  const std::string sql = std::string("DELETE FROM video_flips WHERE") + kSameFlipChannel;
  vexrecdb::Statement remove(db.Handle(), sql.c_str());
  BindFlipChannel(remove, impl_->table, row);
  return remove.Run() ? 1 : db.FailSql("deleting a video flip failed");
}

// Returns 1 when a value was found, 0 when the channel has no row and -1 on failure. A stored flip
// of 0 and a missing row differ only in this result.
int DbVideoFlip::SelectVideoFlipValue(Video_Flip& row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  // Set before Begin, so that the caller reads 0 and not an old value on every path that finds no
  // row.
  row.flip = 0;
  if (!db.Begin()) return -1;
  const std::string sql = std::string("SELECT flip FROM video_flips WHERE") + kSameFlipChannel;
  vexrecdb::Statement read(db.Handle(), sql.c_str());
  BindFlipChannel(read, impl_->table, row);
  if (read.NextRow()) {
    row.flip = read.Int(0);
    return 1;
  }
  // NextRow returns false both at the end and on an error; this test keeps a failed read from
  // passing as a missing row.
  if (read.Failed()) {
    db.FailSql("reading a video flip failed");
    return -1;
  }
  return 0;
}

// Matches on table name and account alone, so it covers all device keys and channels of the
// account.
int DbVideoFlip::DeleteAll(const std::string& account) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  vexrecdb::Statement remove(db.Handle(), "DELETE FROM video_flips WHERE table_name = ?1 AND account = ?2");
  remove.Bind(1, impl_->table).Bind(2, account);
  return remove.Run() ? 1 : db.FailSql("deleting video flips failed");
}

bool DbVideoFlip::IsOpen() const { return impl_->db.IsOpen(); }
RecdbError DbVideoFlip::LastError() const { return impl_->db.LastError(); }
std::string DbVideoFlip::LastErrorText() const { return impl_->db.LastErrorText(); }
