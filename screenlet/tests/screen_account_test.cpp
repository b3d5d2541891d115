// The account file: records of 224 bytes without the password, the
// passwords sealed apart, an older clear file resealed on reading.
#include <gtest/gtest.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "screen_account.h"

namespace {

// Every test starts without account files, so nothing sealed or saved by an earlier test can be
// read back.
class ScreenletAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key goes with the records and the sealed passwords; a file that is not there is no
    // error, as the result of std::remove is not looked at.
    for (const char* suffix : {"", ".sealed", ".key"}) std::remove((GetAccountFilePath() + suffix).c_str());
  }
  static std::string Whole(const std::string& path) { return vextest::ReadFile(path); }
};

TEST_F(ScreenletAccountTest, PasswordsAreSealedApartFromTheRecords) {
  EXPECT_TRUE(LoadAccounts().empty());
  ASSERT_TRUE(SaveAccounts({MakeScreenAccount("wall", "alice@shop", "s3cret-pw"), ScreenAccount{},
                            MakeScreenAccount("third", "bob", "other-pw")}));
  const std::string file = Whole(GetAccountFilePath());
  // The empty middle record takes its full 224 bytes too, 672 in all, so each account keeps its
  // position.
  EXPECT_EQ(file.size(), 3 * sizeof(ScreenAccount));
  EXPECT_EQ(file.find("s3cret-pw"), std::string::npos);
  EXPECT_NE(file.find("alice@shop"), std::string::npos);
  EXPECT_EQ(Whole(GetAccountFilePath() + ".sealed").find("s3cret-pw"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(GetAccountFilePath()).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);

  const std::vector<ScreenAccount> loaded = LoadAccounts();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_STREQ(loaded[0].password, "s3cret-pw");
  EXPECT_TRUE(IsEmptyAccount(loaded[1]));
  EXPECT_STREQ(loaded[2].password, "other-pw");

  // A sealed password moved to another record does not unseal there.
  std::string swapped = file;
  // Records 0 and 2 trade places, bytes 0 to 223 with 448 to 671, while the sealed file stays as
  // it was.
  std::swap_ranges(swapped.begin(), swapped.begin() + 224, swapped.begin() + 448);
  std::ofstream(GetAccountFilePath(), std::ios::binary | std::ios::trunc) << swapped;
  const std::vector<ScreenAccount> moved = LoadAccounts();
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_STREQ(moved[0].account, "bob");
  // The moved record still loads with its account name; only its password comes back empty.
  EXPECT_STREQ(moved[0].password, "");
}

TEST_F(ScreenletAccountTest, AClearFileIsReadOnceAndWrittenBackSealed) {
  ScreenAccount legacy{};
  std::strcpy(legacy.name, "old");
  std::strcpy(legacy.account, "carol");
  std::strcpy(legacy.password, "legacy-pw");
  std::string bytes(reinterpret_cast<const char*>(&legacy), sizeof legacy);
  // The file now has 224 + 7 = 231 bytes, which hold one whole record.
  bytes += "partial";  // a trailing partial record is dropped
  std::ofstream(GetAccountFilePath(), std::ios::binary | std::ios::trunc) << bytes;

  const std::vector<ScreenAccount> loaded = LoadAccounts();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_STREQ(loaded[0].password, "legacy-pw");
  EXPECT_EQ(Whole(GetAccountFilePath()).find("legacy-pw"), std::string::npos) << "resealed at once";
  // The clear password has left the record file, so this second load has to unseal it.
  EXPECT_STREQ(LoadAccounts()[0].password, "legacy-pw");
}

TEST_F(ScreenletAccountTest, LongTextsAreCutToTheirFields) {
  const ScreenAccount record = MakeScreenAccount(std::string(70, 'n'), std::string(200, 'a'), std::string(40, 'p'));
  // Each text keeps room for its terminator: 64 + 128 + 32 bytes make up the 224 of a record.
  EXPECT_EQ(std::strlen(record.name), 63u);
  EXPECT_EQ(std::strlen(record.account), 127u);
  EXPECT_EQ(std::strlen(record.password), 31u);
}

}  // namespace
