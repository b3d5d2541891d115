// devsubsetting.db as the per-channel settings store finds it in the
// account's user folder: a header and fixed-size records of any bytes
// (both versions of the layout). The store reads it, answers lookups of
// the keys it holds, takes a change and writes the file back.
//
// The store reads its file once per account and follows the account's
// folder; the hub that names that folder is not part of this program, so
// GetUserFolder is defined here and alternates between two scratch
// folders: each input is a fresh account's file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_file.h"
#include "hub/folders.h"
#include "modules/device/dev_rate_setting.h"

namespace {
int g_account = 0;
}

std::string GetUserFolder() {
  static const std::string folders[2] = {fuzz::MakeScratchFolder("account-a"), fuzz::MakeScratchFolder("account-b")};
  return folders[g_account];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_account = 1 - g_account;
  GetUserFolder();  // makes both folders
  fuzz::WriteScratch(std::string(g_account ? "account-b" : "account-a") + "/devsubsetting.db", data, size);
  CDevRateSetting& store = *CDevRateSetting::GetInstance();
  store.Load();
  // Keys the seeds hold, and one the fuzzer may build from the input.
  const std::string keys[] = {"7#1@2", "8#1@1", std::string(reinterpret_cast<const char*>(data), size < 16 ? size : 16)};
  int value = 0;
  for (const std::string& key : keys) {
    store.GetRateType(key.c_str(), &value);
    store.GetWndRatio(key.c_str(), &value);
    store.GetPtzSpeed(key.c_str(), &value);
  }
  SdkChannelInfo channel{};
  std::strncpy(channel.achSerial, "7#1@2", sizeof(channel.achSerial) - 1);
  channel.nDeviceAutoId = 7;
  channel.nChannelId = 2;
  store.SetPtzSpeed(&channel, 3);
  return 0;
}
