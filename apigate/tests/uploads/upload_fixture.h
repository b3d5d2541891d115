#pragma once
// The upload tests' fixture: the inspection fixture's manager, pool and
// simulator, with the client pointed at the simulator's settings file (and
// so at its storage host), and helpers for real picture files and the
// storage's journal.
#include <string>
#include <vector>

#include "apigate/upload_records.h"
#include "inspection/inspection_fixture.h"
#include "web_log_text.h"

class UploadTest : public InspectionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a picture file of `bytes` and returns its path.
  std::string PictureFile(const std::string& name, const std::string& bytes);
  // The storage requests (method, decoded path) in arrival order.
  std::vector<cloudsim::JournalEntry> StorageRequests(const char* method = nullptr);
  // The configuration the base service hands out, fetched as the client does.
  UPYunConfig FetchConfig();
  std::string Bucket() const { return "/" + sim_.options().storageBucket + "/"; }
  std::string StorageBase() const { return sim_.BaseUrl(cloudsim::kStorageService); }

  // The web channel's log text once it holds `expected`.
  std::string WebLogHolding(const std::string& expected);

  vextest::TempDir files_;
  WebLog webLog_;
};

// Bytes of every value, NULs included.
std::string PictureBytes(size_t size, uint32_t seed);
