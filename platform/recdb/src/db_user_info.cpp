/*
 * Stores remembered logins in SQLite, one row for each user name within a logical table name, and
 * converts between fixed-size character fields and the sealed form on disk. Insert copies the
 * fields into strings, seals the password and replaces the user's row in one transaction; Lookup
 * reverses this for the whole table. Both wipe working copies of the clear password along the way.
 * Operations hold the database mutex throughout and return 1 or 0, with the reason for a 0 kept as
 * the last error.
 */
#include "vexor/recdb/db_user_info.h"

#include <openssl/crypto.h>

#include <cstring>

#include "database.h"
#include "statement.h"
#include "vexor/base/text.h"

namespace {

// Separates these sealed values from those of the other row kinds, even where table and owner
// texts are equal.
constexpr std::string_view kUserFamily = "user";

}  // namespace

struct CDBUserInfo::Impl {
  // Null pointers become empty strings, because constructing a std::string from null is undefined.
  Impl(const char* path, const char* table) : db(path ? path : ""), table(table ? table : "") {}
  vexrecdb::Database db;
  std::string table;
};

CDBUserInfo::CDBUserInfo(const char* databasePath, const char* table)
    : impl_(std::make_unique<Impl>(databasePath, table)) {}

CDBUserInfo::~CDBUserInfo() = default;

// The result is a success flag, not a count: a table without users gives 1 and an empty list.
int CDBUserInfo::Lookup(std::vector<tagDBUserInfo>& rows) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  rows.clear();
  if (!db.Begin()) return 0;
  vexrecdb::Statement read(db.Handle(),
                           "SELECT name, password_sealed, key_id, remember, auto_login, version"
                           " FROM remembered_users WHERE table_name = ?1 ORDER BY id");
  read.Bind(1, impl_->table);
  while (read.NextRow()) {
    tagDBUserInfo row{};
    const std::string name = read.Text(0);
    vexbase::CopyToField(name, row.name, sizeof row.name);
    std::string password;
    std::string why;
    // Built from the name as stored, not from the fixed-size row.name, because Insert sealed the
    // password under exactly the text it put in this column.
    const auto context = vexrecdb::SealContext(kUserFamily, impl_->table, name);
    const RecdbError error = db.Vault().Unseal({read.Blob(1), read.Blob(2)}, context, password, why);
    // An unreadable password leaves the row usable: the user types it again.
    if (error != RecdbError::kNone) db.Note(error, "password of \"" + name + "\": " + why);
    vexbase::CopyToField(password, row.password, sizeof row.password);
    OPENSSL_cleanse(password.data(), password.size());
    row.remember = read.Int(3);
    row.autoLogin = read.Int(4);
    vexbase::CopyToField(read.Text(5), row.version, sizeof row.version);
    // The list receives its own copy, so wiping the local row afterwards does not affect it. The
    // caller then holds the passwords in clear text.
    rows.push_back(row);
    OPENSSL_cleanse(&row, sizeof row);
  }
  if (read.Failed()) {
    rows.clear();
    return db.FailSql("reading remembered users failed");
  }
  return 1;
}

// The row arrives by value, so wiping its password field leaves the caller's structure unchanged.
int CDBUserInfo::Insert(tagDBUserInfo row) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  const bool open = db.Begin();
  const std::string name = vexbase::FieldText(row.name, sizeof row.name);
  std::string password = vexbase::FieldText(row.password, sizeof row.password);
  OPENSSL_cleanse(row.password, sizeof row.password);
  if (!open) return 0;
  vexrecdb::Sealed sealed;
  std::string why;
  // An empty password seals to an empty blob and needs no key file; the user is then remembered
  // without a password.
  const RecdbError error =
      db.Vault().Seal(password, vexrecdb::SealContext(kUserFamily, impl_->table, name), sealed, why);
  OPENSSL_cleanse(password.data(), password.size());
  if (error != RecdbError::kNone) return db.Fail(error, why);

  vexrecdb::Transaction transaction(db.Handle());
  if (!transaction.Started()) return db.FailSql("cannot start a transaction");
  // Must run before the insert, since the schema allows one row for a table name and user name.
  // The transaction brings the old row back if the insert fails.
  vexrecdb::Statement remove(db.Handle(), "DELETE FROM remembered_users WHERE table_name = ?1 AND name = ?2");
  remove.Bind(1, impl_->table).Bind(2, name);
  vexrecdb::Statement add(db.Handle(),
                          "INSERT INTO remembered_users"
                          " (table_name, name, password_sealed, key_id, remember, auto_login, version)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  add.Bind(1, impl_->table).Bind(2, name).BindBlob(3, sealed.blob).BindBlob(4, sealed.keyId);
  add.Bind(5, row.remember).Bind(6, row.autoLogin).Bind(7, vexbase::FieldText(row.version, sizeof row.version));
  if (!remove.Run() || !add.Run() || !transaction.Commit()) return db.FailSql("saving a remembered user failed");
  return 1;
}

int CDBUserInfo::Delete(const char* name) {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  vexrecdb::Statement remove(db.Handle(), "DELETE FROM remembered_users WHERE table_name = ?1 AND name = ?2");
  // Null is replaced by an empty view, because a string_view cannot be built from a null pointer.
  remove.Bind(1, impl_->table).Bind(2, name ? std::string_view(name) : std::string_view());
  return remove.Run() ? 1 : db.FailSql("deleting a remembered user failed");
}

// Clears this object's logical table only; users stored under another table name in the same file
// remain.
int CDBUserInfo::DeleteAll() {
  auto& db = impl_->db;
  std::lock_guard<std::mutex> lock(db.Mutex());
  if (!db.Begin()) return 0;
  vexrecdb::Statement remove(db.Handle(), "DELETE FROM remembered_users WHERE table_name = ?1");
  remove.Bind(1, impl_->table);
  return remove.Run() ? 1 : db.FailSql("deleting the remembered users failed");
}

bool CDBUserInfo::IsOpen() const { return impl_->db.IsOpen(); }
RecdbError CDBUserInfo::LastError() const { return impl_->db.LastError(); }
std::string CDBUserInfo::LastErrorText() const { return impl_->db.LastErrorText(); }
