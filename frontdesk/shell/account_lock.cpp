#include "shell/account_lock.h"

#include <vexor/base/file_lock.h>
#include <vexor/base/folders.h>

#include <memory>

namespace {

struct HeldAccount {
  std::string file;
  std::unique_ptr<vexbase::FileLock> lock;
};

HeldAccount& Held() {
  static HeldAccount held;
  return held;
}

}  // namespace

std::string AccountLockFile(const std::string& dataFolder, const std::string& account) {
  return dataFolder + "account-" + vexbase::MakeSafeComponent(account) + ".lock";
}

bool TakeAccountLock(const std::string& account) {
  HeldAccount& held = Held();
  const std::string file = AccountLockFile(vexbase::DataFolder(), account);
  // A sign-in tried again with the same account keeps what it holds: a
  // second lock of this process on the same file would be refused.
  if (held.lock && held.file == file) return true;
  DropAccountLock();
  auto lock = std::make_unique<vexbase::FileLock>(file, vexbase::FileLock::Kind::kTryExclusive);
  if (lock->HeldElsewhere()) return false;
  held.lock = lock->Held() ? std::move(lock) : nullptr;
  held.file = held.lock ? file : std::string();
  return true;
}

void DropAccountLock() {
  HeldAccount& held = Held();
  held.lock.reset();
  held.file.clear();
}
