/*
 * Puts the upload tests' client on the simulator by naming the simulator's settings file in an
 * environment variable between setup and teardown. The base fixture is set up before the variable
 * is set and torn down before it is removed, so work that ends during teardown still finds the
 * setting. The helpers then write local pictures, fetch the upload configuration through the
 * client's own functions and pick the storage's entries out of the simulator's journal.
 */
#include "upload_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "corekit/log_file.h"
#include "vexor/base/folders.h"

#include "transport/http_transport.h"
#include "uploads/upyun_proc.h"
#include "web_log_text.h"

void UploadTest::SetUp() {
  InspectionTest::SetUp();
  setenv("VEXOR_SERVICE_INI", sim_.ClientSettingsFile().c_str(), 1);
}

std::string UploadTest::WebLogHolding(const std::string& expected) {
  return webLog_.Holding(expected);
}

void UploadTest::TearDown() {
  InspectionTest::TearDown();
  unsetenv("VEXOR_SERVICE_INI");
}

std::string UploadTest::PictureFile(const std::string& name, const std::string& bytes) {
  const std::string path = files_.File(name);
  vextest::WriteFile(path, bytes);
  return path;
}

std::vector<cloudsim::JournalEntry> UploadTest::StorageRequests(const char* method) {
  std::vector<cloudsim::JournalEntry> out;
  for (cloudsim::JournalEntry& entry : sim_.Journal()) {
    if (entry.request.service != cloudsim::kStorageService) continue;
    if (method != nullptr && entry.request.method != method) continue;
    out.push_back(std::move(entry));
  }
  return out;
}

UPYunConfig UploadTest::FetchConfig() {
  std::string url;
  BuildUPYunConfigUrl(&url);
  std::string answer;
  UPYunConfig config{};
  // These checks are EXPECT because ASSERT cannot be used in a function that returns a value;
  // after a failure the caller gets the record as parsing left it.
  EXPECT_EQ(HttpGet(url, answer, false), 0);
  EXPECT_TRUE(ParseUPYunResponse(answer, &config)) << answer;
  return config;
}

std::string PictureBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    // The state wraps at 32 bits and its top byte is used, since the low bits of such a generator
    // repeat quickly. Seed 0 gives 0x3C6EF35F, so the first byte is 0x3C.
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}
