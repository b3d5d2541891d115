// Every test of a hublet program starts in a data folder of its own, so
// files an earlier test wrote there (settings, the user table, per-account
// folders) never reach it when the program runs as one process. The
// process's own folder comes back after each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include <vexor/testsupport/temp_dir.h>

namespace {

class FreshDataFolder final : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    const char* current = getenv("VEXOR_DATA_DIR");
    saved_ = current ? current : "";
    folder_ = std::make_unique<vextest::TempDir>();
    setenv("VEXOR_DATA_DIR", folder_->path().c_str(), 1);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    if (saved_.empty()) {
      unsetenv("VEXOR_DATA_DIR");
    } else {
      setenv("VEXOR_DATA_DIR", saved_.c_str(), 1);
    }
    folder_.reset();
  }

 private:
  std::string saved_;
  std::unique_ptr<vextest::TempDir> folder_;
};

const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
  return true;
}();

}  // namespace
