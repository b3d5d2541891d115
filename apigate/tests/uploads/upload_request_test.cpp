// The cloud file upload against the simulator's base service and storage
// host: the configuration answer, the stored names, request 2170 and the
// two attempts of the upload functions.
#include <cstring>
#include <set>

#include "core/text_helpers.h"
#include "transport/http_transport.h"
#include "upload_fixture.h"
#include "uploads/upyun_proc.h"
#include "uploads/webinterface_upload.h"
#include "vexor/base/text.h"

namespace {

SdkYunFileItem YunItem(const std::string& name, const std::string& path, int32_t size) {
  SdkYunFileItem item{};
  std::strcpy(item.achFileName, name.c_str());
  std::strcpy(item.achLocalPath, path.c_str());
  item.nFileSize = size;
  // The carried bytes get the distinct values 0xA0 to 0xAF, so that a byte lost, moved or zeroed
  // on the way back shows in a comparison.
  for (int i = 0; i < 16; ++i) item.abCarried[i] = static_cast<uint8_t>(0xA0 + i);
  return item;
}

SdkYunFileItem ItemOf(const RecordedNotice& notice) {
  SdkYunFileItem item{};
  EXPECT_EQ(notice.data.size(), sizeof(item));
  // The bytes are copied into a real record instead of being read in place, and no more than the
  // notice holds, so a short notice fails the size check above without a read past its end.
  std::memcpy(&item, notice.data.data(), std::min(sizeof(item), notice.data.size()));
  EXPECT_TRUE(notice.extra.empty());
  return item;
}

ExamPicture PictureAt(const std::string& name, const std::string& path, int32_t size) {
  ExamPicture picture;
  std::strcpy(picture.achFileName, name.c_str());
  std::strcpy(picture.achLocalPath, path.c_str());
  picture.nFileSize = size;
  return picture;
}

using ApigateUpload = UploadTest;

// Only code 0 counts as an answer: a refusal leaves the fields empty even when it brings a user
// name in its data. Missing members or members of the wrong kind do not fail the parse, so a true
// result does not promise filled fields. The domain is read from the member spelled "domian".
TEST(ApigateUploadConfig, AnswerFillsTheFieldsOnlyWithCodeZero) {
  struct Case {
    const char* what;
    const char* answer;
    bool parsed;
    const char* user;
    const char* domain;
  };
  const Case cases[] = {
      {"full answer",
       R"({"code":0,"data":{"username":"op","password":"pw","domian":"https://files/b/","bucketname":"b","key":"k"}})",
       true, "op", "https://files/b/"},
      {"code 0 without data gives empty texts", R"({"code":0})", true, "", ""},
      {"members of the wrong kind stay empty", R"({"code":0,"data":{"username":[1],"domian":{}}})", true, "", ""},
      {"service refusal", R"({"code":701008,"msg":"token","data":{"username":"op"}})", false, "", ""},
      {"not JSON", "<html>busy</html>", false, "", ""},
      {"not an object", "[1,2]", false, "", ""},
  };
  for (const Case& c : cases) {
    // A fresh zeroed record for each case keeps the texts of an earlier answer from passing for
    // this one's.
    UPYunConfig config{};
    EXPECT_EQ(ParseUPYunResponse(c.answer, &config), c.parsed) << c.what;
    EXPECT_STREQ(config.achUserName, c.user) << c.what;
    EXPECT_STREQ(config.achDomain, c.domain) << c.what;
  }
  UPYunConfig full{};
  ASSERT_TRUE(ParseUPYunResponse(cases[0].answer, &full));
  EXPECT_STREQ(full.achPassword, "pw");
  EXPECT_STREQ(full.achBucketName, "b");
  EXPECT_STREQ(full.achKey, "k");
}

// The stored name is made anew and keeps only the extension of the given one. A dot in a folder
// name starts no extension, and an extension holding a space is dropped, because it would need
// encoding in the address.
TEST(ApigateUploadNames, EveryStoredNameIsUniqueAndNeedsNoEncoding) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"shelf_01.jpg", ".jpg"},
      {"shelf front.png", ".png"},
      {"\xE8\xB4\xA7\xE6\x9E\xB6.jpeg", ".jpeg"},
      {"no_extension", ""},
      {"folder.d/no_extension", ""},
      {"odd.j p", ""},
  };
  std::set<std::string> seen;
  // The same six names go round 200 times, so 1200 made names must all differ although their
  // inputs repeat.
  for (int round = 0; round < 200; ++round) {
    for (const Case& c : cases) {
      // The picture is rebuilt each time because MakeUploadFileName overwrites achFileName, and a
      // second call on it would start from the made name.
      ExamPicture picture = PictureAt(c.name, "/tmp/x", 1);
      MakeUploadFileName(&picture);
      const std::string made = picture.achFileName;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      ASSERT_EQ(made.rfind("pc_", 0), 0u) << made;
      EXPECT_EQ(UrlEncode(made), made) << c.name;
      const std::string extension = c.extension;
      EXPECT_EQ(made.substr(made.size() - extension.size()), extension) << c.name;
      // With an empty extension the comparison above holds for whatever name was made, so the
      // absence of a dot is checked on its own.
      if (extension.empty()) {
        EXPECT_EQ(made.find('.'), std::string::npos) << made;
      }
      EXPECT_TRUE(seen.insert(made).second) << "stored twice: " << made;
    }
  }
}

TEST_F(ApigateUpload, YunFileIsStoredAndAnsweredWithItsPublicAddress) {
  const std::string bytes = PictureBytes(150 * 1024, 7);
  const SdkYunFileItem item = YunItem("shelf front.jpg", PictureFile("shelf.jpg", bytes), bytes.size());
  ASSERT_EQ(Sdk_Upload_YunFile(&item), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_UPLOAD_YUN_FILE_ITEM));
  ASSERT_EQ(NoticesOf(SDKMSG_UPLOAD_YUN_FILE_ITEM).size(), 1u);
  const SdkYunFileItem answer = ItemOf(NoticesOf(SDKMSG_UPLOAD_YUN_FILE_ITEM)[0]);

  const auto puts = StorageRequests("PUT");
  ASSERT_EQ(puts.size(), 1u);
  const std::string storedPath = puts[0].request.path;
  ASSERT_EQ(storedPath.rfind(Bucket(), 0), 0u);
  // The bodies are compared inside EXPECT_TRUE, so a mismatch does not print 150 KB of binary data
  // into the test output.
  EXPECT_TRUE(puts[0].request.body == bytes);
  // The answer names the stored file: the domain, then the stored name.
  EXPECT_EQ(std::string(answer.achUrl), StorageBase() + storedPath);
  std::string fetched;
  // Fetching the answered address proves that it leads to the file, not merely that its text looks
  // right.
  ASSERT_EQ(HttpGet(answer.achUrl, fetched, false), 0);
  EXPECT_TRUE(fetched == bytes);
  // Everything else comes back as it was given.
  EXPECT_STREQ(answer.achFileName, item.achFileName);
  EXPECT_STREQ(answer.achLocalPath, item.achLocalPath);
  EXPECT_EQ(answer.nFileSize, item.nFileSize);
  EXPECT_EQ(std::memcmp(answer.abCarried, item.abCarried, sizeof(item.abCarried)), 0);
  // Configuration first, then the upload and its confirmation.
  ASSERT_EQ(Sent("/other/upai_config", 14).size(), 1u);
  const auto heads = StorageRequests("HEAD");
  ASSERT_EQ(heads.size(), 1u);
  // The sequence numbers give the order of arrival across services: the configuration request,
  // then the PUT that stores the file, then the HEAD that confirms it.
  EXPECT_LT(Sent("/other/upai_config", 14)[0].sequence, puts[0].sequence);
  EXPECT_LT(puts[0].sequence, heads[0].sequence);
}

TEST_F(ApigateUpload, TheOperatorPasswordReachesNoLogLine) {
  const std::string bytes = PictureBytes(100, 4);
  const SdkYunFileItem item = YunItem("a.jpg", PictureFile("a.jpg", bytes), bytes.size());
  ASSERT_EQ(Sdk_Upload_YunFile(&item), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_UPLOAD_YUN_FILE_ITEM));
  // An address in the answer shows that the upload went through with the password in use, so the
  // log checked below covers a complete run.
  ASSERT_STRNE(ItemOf(NoticesOf(SDKMSG_UPLOAD_YUN_FILE_ITEM)[0]).achUrl, "");
  // The confirmation is the last step logged, so waiting for its line brings in the earlier ones.
  // Without the wait, the password could seem absent only because its line was not written yet.
  const std::string log = WebLogHolding("upyun_get_fileinfo ret = 0, status = 200");
  ASSERT_NE(log.find("[CUPYunProc::upLoad] upyun_upload_file ret = 0, status = 200"), std::string::npos) << log;
  const std::string password = sim_.options().storagePassword;
  EXPECT_EQ(log.find(password), std::string::npos);
  // The MD5 digest of the password must stay out of the log as well as the plain text.
  EXPECT_EQ(log.find(vexupyun::Md5Hex(password)), std::string::npos);
}

// Without a configuration there is nowhere to upload to, so the storage sees no request. The call
// still returns 0 and the item still comes back in one notice, with an empty address as the sign
// of failure.
TEST_F(ApigateUpload, YunFileWithoutAConfigurationComesBackWithoutAddress) {
  struct Case {
    const char* what;
    cloudsim::Fault fault;
  };
  const Case cases[] = {
      {"service refusal", cloudsim::Fault::ServiceCode(701008, "token")},
      {"answer not JSON", cloudsim::Fault::NonJson()},
      {"transfer cut", cloudsim::Fault::Close(0)},
  };
  const std::string path = PictureFile("a.jpg", "picture");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.ClearScripts();
    sim_.ClearJournal();
    // Notices pile up over the cases, so each case waits for one more than it started with and
    // reads the last.
    const size_t before = NoticesOf(SDKMSG_UPLOAD_YUN_FILE_ITEM).size();
    sim_.InjectFault({14, "GET", "/other/upai_config"}, c.fault);
    SdkYunFileItem item = YunItem("a.jpg", path, 7);
    // The address starts with old text to show that a failure clears it; otherwise a caller could
    // take the leftover for a stored file.
    std::strcpy(item.achUrl, "left over");
    ASSERT_EQ(Sdk_Upload_YunFile(&item), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return NoticesOf(SDKMSG_UPLOAD_YUN_FILE_ITEM).size() == before + 1; }));
    EXPECT_STREQ(ItemOf(NoticesOf(SDKMSG_UPLOAD_YUN_FILE_ITEM).back()).achUrl, "");
    EXPECT_TRUE(StorageRequests().empty());
  }
}

// Two attempts are the limit. With one failing PUT the second stores the file and the call returns
// true; with two the call returns false, and no third PUT is sent.
TEST_F(ApigateUpload, PictureUploadRetriesOnceAfterAFailedAttempt) {
  const UPYunConfig config = FetchConfig();
  const std::string bytes = PictureBytes(20000, 3);
  const std::string local = PictureFile("p.jpg", bytes);
  struct Case {
    const char* what;
    int failedPuts;
    bool stored;
  };
  const Case cases[] = {
      {"first attempt cut, second stores", 1, true},
      {"both attempts fail", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.ClearScripts();
    sim_.ClearJournal();
    // Each case has a name of its own, retry_1.jpg and retry_2.jpg, so the file stored by the
    // first cannot be fetched by the second and hide its failure.
    const std::string name = std::string("retry_") + std::to_string(c.failedPuts) + ".jpg";
    cloudsim::Fault cut = cloudsim::Fault::Html404();
    cut.times = c.failedPuts;
    sim_.InjectFault({cloudsim::kStorageService, "PUT", Bucket() + name}, cut);
    ExamPicture picture = PictureAt(name, local, bytes.size());
    EXPECT_EQ(UploadPictureToUPYun(&config, &picture), c.stored);
    EXPECT_EQ(StorageRequests("PUT").size(), 2u);
    std::string fetched;
    // The return value is not checked because the second case has no file to fetch; comparing the
    // bytes decides both cases.
    HttpGet(StorageBase() + Bucket() + name, fetched, false);
    EXPECT_EQ(fetched == bytes, c.stored);
  }
}

TEST_F(ApigateUpload, EventFileUploadRetriesAndReadsTheWidePath) {
  const UPYunConfig config = FetchConfig();
  const std::string bytes = PictureBytes(5000, 9);
  // The name is two Chinese characters, six bytes in UTF-8 but two units in UTF-16. The file can
  // be opened only if the upload turns the wide path back into the right local one.
  const std::string local = PictureFile("\xE4\xBA\x8B\xE4\xBB\xB6.jpg", bytes);
  SdkUploadFileInfo file{};
  file.nSize = static_cast<int32_t>(bytes.size());
  file.nDate = 1767225600;
  const std::u16string wide = vexbase::Utf8ToUtf16(local);
  // The copy writes no terminator; the zeroed record supplies it after the last unit.
  std::copy(wide.begin(), wide.end(), file.achPath);
  std::strcpy(file.achFile, "event_1.jpg");
  // The fault is built by a lambda called on the spot so that its count can be set to 1: the first
  // PUT is cut and the second goes through.
  sim_.InjectFault({cloudsim::kStorageService, "PUT", Bucket() + "event_1.jpg"}, [] {
    cloudsim::Fault fault = cloudsim::Fault::Close(0);
    fault.times = 1;
    return fault;
  }());
  ASSERT_TRUE(UploadFileToUPYun(&config, &file));
  EXPECT_EQ(StorageRequests("PUT").size(), 2u);
  std::string fetched;
  ASSERT_EQ(HttpGet(StorageBase() + Bucket() + "event_1.jpg", fetched, false), 0);
  EXPECT_TRUE(fetched == bytes);
}

TEST_F(ApigateUpload, WrongPasswordIsRefusedByTheStorageOnBothAttempts) {
  UPYunConfig config = FetchConfig();
  // The first character becomes 'a', or 'b' if it was 'a' already, so the password is wrong
  // whatever the simulator's is.
  config.achPassword[0] = static_cast<char>(config.achPassword[0] == 'a' ? 'b' : 'a');
  ExamPicture picture = PictureAt("refused.jpg", PictureFile("r.jpg", "bytes"), 5);
  EXPECT_FALSE(UploadPictureToUPYun(&config, &picture));
  const auto puts = StorageRequests("PUT");
  ASSERT_EQ(puts.size(), 2u);
  for (const auto& put : puts) EXPECT_EQ(put.answerStatus, 401);
}

TEST_F(ApigateUpload, StoredPictureAndAnExistingNameAreNoFreshUpload) {
  const UPYunConfig config = FetchConfig();
  // The local path does not exist, so success here can come only from the address already in the
  // record, with no file read and no request sent.
  ExamPicture stored = PictureAt("kept.jpg", "/nowhere/kept.jpg", 5);
  std::strcpy(stored.achUrl, "https://files/kept.jpg");
  EXPECT_TRUE(UploadPictureToUPYun(&config, &stored));
  EXPECT_TRUE(StorageRequests().empty());

  // A file of that name is stored already, but this upload cannot be made:
  // it does not pass for stored.
  const std::string local = PictureFile("dup.jpg", "first");
  ExamPicture first = PictureAt("dup.jpg", local, 5);
  ASSERT_TRUE(UploadPictureToUPYun(&config, &first));
  // The local file was never written, while "dup.jpg" now exists on the storage. A check that only
  // asked whether the name exists would report success for a picture that was not sent.
  ExamPicture missing = PictureAt("dup.jpg", files_.File("gone.jpg"), 5);
  EXPECT_FALSE(UploadPictureToUPYun(&config, &missing));
}

}  // namespace
