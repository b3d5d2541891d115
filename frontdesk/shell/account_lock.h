#pragma once
// One client per signed-in account on this computer: the account's folder
// (settings, stores, pictures) is written by the client signed in with it,
// and a second client signed in with the same account (a wall monitor's
// beside the user's own, or two monitors given one account) would write it
// over the first's. A sign-in takes the account's lock before it goes to
// the service and keeps it for the run; the lock goes with the process.
#include <string>

// The lock file of `account` in `dataFolder` (ending with '/'), beside the
// data folder's own client lock.
std::string AccountLockFile(const std::string& dataFolder, const std::string& account);

// Takes the lock of `account` (UTF-8) in the data folder for this process,
// giving up the one of an account taken before; false when another process
// holds it. A folder where no lock can be made does not keep the sign-in
// out.
bool TakeAccountLock(const std::string& account);

// Gives up the account lock of this process (a sign-in that failed leaves
// the account to another client).
void DropAccountLock();
