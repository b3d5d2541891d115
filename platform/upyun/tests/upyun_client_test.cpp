// The storage kit against the simulator's storage host: what it stores is
// what the file held, refused signatures store nothing, the file
// information it reads back, and the trust it places in TLS peers.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cloudsim/simulator.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/upyun/upyun.h"

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen does not reach
// fclose.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct HandleCloser {
  void operator()(vexupyun::Handle* handle) const { vexupyun::DestroyHandle(handle); }
};
using HandlePtr = std::unique_ptr<vexupyun::Handle, HandleCloser>;

// Bytes of every value, NULs and line ends included.
std::string SampleBytes(size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps by definition,
  // and the top byte is used because the low bits of such a generator repeat after a short cycle.
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Keeps whatever arrives, without a bound, and adds to what the target already holds: a caller
// that reuses a string must clear it first.
size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// An unsigned GET of a public address; the status, and the body in *body.
long PublicGet(const std::string& url, std::string* body, const std::string& caFile = "") {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  // Stays 0 when no answer came, which no HTTP status can equal.
  long status = 0;
  if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  return status;
}

class UpyunClientTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(vexupyun::GlobalInit(), vexupyun::kOk); }

  // The endpoint is process-wide, so it is emptied here; otherwise the next test would begin with
  // the address of a simulator that is gone.
  void TearDown() override {
    vexupyun::GlobalCleanup();
    vexupyun::SetEndpoint(vexupyun::Endpoint{});
  }

  bool StartSimulator(bool tls, size_t capacityBytes = 0) {
    cloudsim::Options options;
    options.tls = tls;
    // Zero leaves the simulator's default capacity in place.
    if (capacityBytes > 0) options.storageCapacityBytes = capacityBytes;
    sim_ = std::make_unique<cloudsim::Simulator>(options);
    std::string error;
    if (!sim_->Start(&error)) {
      ADD_FAILURE() << error;
      return false;
    }
    vexupyun::Endpoint endpoint;
    endpoint.apiHost = sim_->BaseUrl(cloudsim::kStorageService);
    endpoint.caFile = sim_->CaFile();
    // A handle copies the endpoint when it is created, so StartSimulator has to come before
    // Connect.
    vexupyun::SetEndpoint(endpoint);
    return true;
  }

  // The config holds pointers into the two arguments, which is enough because CreateHandle takes
  // what it needs before it returns.
  HandlePtr Connect(const std::string& user, const std::string& password) {
    vexupyun::Config config;
    config.user = user.c_str();
    config.password = password.c_str();
    return HandlePtr(vexupyun::CreateHandle(config));
  }
  // Reads the credentials from the simulator, so one must have been started.
  HandlePtr Connect() { return Connect(sim_->options().storageOperator, sim_->options().storagePassword); }

  // Uploads `bytes` from a real file under `remotePath`.
  int Upload(vexupyun::Handle* handle, const std::string& remotePath, const std::string& bytes, int* status,
             int64_t length = -1) {
    const std::string path = dir_.File("upload.bin");
    vextest::WriteFile(path, bytes);
    File file(std::fopen(path.c_str(), "rb"));
    vexupyun::Content content;
    content.file = file.get();
    // A length of zero or more overrides the real size, which lets a test announce more or fewer
    // bytes than the file holds.
    content.lengthBytes = length >= 0 ? length : static_cast<int64_t>(bytes.size());
    return vexupyun::UploadFile(handle, remotePath.c_str(), content, status);
  }

  std::string Bucket() const { return "/" + sim_->options().storageBucket; }
  std::string PublicUrl(const std::string& encodedName) const {
    return sim_->BaseUrl(cloudsim::kStorageService) + Bucket() + "/" + encodedName;
  }

  vextest::TempDir dir_;
  std::unique_ptr<cloudsim::Simulator> sim_;
};

TEST_F(UpyunClientTest, UploadStoresExactlyTheFileBytesUnderASignedRequest) {
  ASSERT_TRUE(StartSimulator(false));
  HandlePtr handle = Connect();
  ASSERT_NE(handle, nullptr);
  // 307,207 bytes: large enough to be sent in several pieces, and an odd size so that a lost tail
  // would show.
  const std::string bytes = SampleBytes(300 * 1024 + 7);
  int status = 0;
  ASSERT_EQ(Upload(handle.get(), Bucket() + "/pic_1.jpg", bytes, &status), vexupyun::kOk);
  EXPECT_EQ(status, 200);

  std::string stored;
  ASSERT_EQ(PublicGet(PublicUrl("pic_1.jpg"), &stored), 200);
  // Compared as a truth value, so a mismatch prints the two sizes and not the binary content.
  EXPECT_TRUE(stored == bytes) << "stored " << stored.size() << " bytes of " << bytes.size();

  // The upload came before the public GET of the same path, so it is taken from the front.
  const auto puts = sim_->JournalFor(cloudsim::kStorageService, Bucket() + "/pic_1.jpg");
  ASSERT_FALSE(puts.empty());
  const cloudsim::Request& put = puts.front().request;
  EXPECT_EQ(put.method, "PUT");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(put.Header("Authorization").rfind("UpYun sim-operator:", 0), 0u);
  EXPECT_EQ(put.Header("Content-MD5"), vexupyun::Md5Hex(bytes));
  // The password itself never travels.
  EXPECT_EQ(put.Header("Authorization").find(sim_->options().storagePassword), std::string::npos);
}

TEST_F(UpyunClientTest, UploadWithWrongCredentialsIsRefusedAndStoresNothing) {
  ASSERT_TRUE(StartSimulator(false));
  struct Case {
    const char* what;
    std::string user;
    std::string password;
  };
  const Case cases[] = {
      {"wrong password", sim_->options().storageOperator, sim_->options().storagePassword + "x"},
      {"wrong operator", "someone-else", sim_->options().storagePassword},
  };
  // A handle with the right credentials, needed to ask whether a refused upload left anything
  // behind.
  HandlePtr good = Connect();
  for (const Case& c : cases) {
    HandlePtr handle = Connect(c.user, c.password);
    // Creating a handle does not contact the service, so wrong credentials show up only with the
    // first request.
    ASSERT_NE(handle, nullptr) << c.what;
    int status = 0;
    EXPECT_EQ(Upload(handle.get(), Bucket() + "/refused.jpg", "picture", &status), vexupyun::kRefused) << c.what;
    EXPECT_EQ(status, 401) << c.what;
    vexupyun::FileInfo info;
    EXPECT_EQ(vexupyun::GetFileInfo(good.get(), (Bucket() + "/refused.jpg").c_str(), &info, &status),
              vexupyun::kRefused)
        << c.what;
    // 404 and not 401: this question was accepted, and the file is absent.
    EXPECT_EQ(status, 404) << c.what;
  }
}

TEST_F(UpyunClientTest, FileInformationGivesSizeDateAndType) {
  // Fixes the wall time at 1,767,225,600,000 milliseconds. Divided by 1000, that is the storage
  // date expected below.
  vextest::ScopedManualClock clock(5'000'000, 1'767'225'600'000);
  ASSERT_TRUE(StartSimulator(false));
  HandlePtr handle = Connect();
  int status = 0;
  ASSERT_EQ(Upload(handle.get(), Bucket() + "/info.png", SampleBytes(4096), &status), vexupyun::kOk);

  vexupyun::FileInfo info;
  ASSERT_EQ(vexupyun::GetFileInfo(handle.get(), (Bucket() + "/info.png").c_str(), &info, &status), vexupyun::kOk);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(info.sizeBytes, 4096);
  EXPECT_EQ(info.dateSeconds, 1'767'225'600);
  EXPECT_STREQ(info.type, "file");

  EXPECT_EQ(vexupyun::GetFileInfo(handle.get(), (Bucket() + "/missing.png").c_str(), &info, &status),
            vexupyun::kRefused);
  EXPECT_EQ(status, 404);
  // `info` still held 4096 from the successful call, so zero proves that a refused request clears
  // it.
  EXPECT_EQ(info.sizeBytes, 0);
}

TEST_F(UpyunClientTest, NamesWithBlanksAndCjkAreEncodedAndStillSigned) {
  ASSERT_TRUE(StartSimulator(false));
  HandlePtr handle = Connect();
  // The two CJK characters are three UTF-8 bytes each, and every one of the six becomes its own
  // percent code in the address below. The dot ends the last hex escape.
  const std::string name = "shelf front \xE8\xB4\xA7\xE6\x9E\xB6.jpg";
  int status = 0;
  ASSERT_EQ(Upload(handle.get(), Bucket() + "/" + name, "cjk picture", &status), vexupyun::kOk);
  EXPECT_EQ(status, 200);
  std::string stored;
  ASSERT_EQ(PublicGet(PublicUrl("shelf%20front%20%E8%B4%A7%E6%9E%B6.jpg"), &stored), 200);
  EXPECT_EQ(stored, "cjk picture");
  // '+' and '%' are encoded as well, so neither can be read as a blank or as the start of a code.
  EXPECT_EQ(vexupyun::EncodeRemotePath("/b/a b+c%.jpg"), "/b/a%20b%2Bc%25.jpg");
}

TEST_F(UpyunClientTest, ShortFileFailsBeforeAnythingIsSent) {
  ASSERT_TRUE(StartSimulator(false));
  HandlePtr handle = Connect();
  int status = -1;
  // Six bytes are announced and the file has five, so the read comes up short.
  EXPECT_EQ(Upload(handle.get(), Bucket() + "/short.jpg", "12345", &status, 6), vexupyun::kFileUnreadable);
  EXPECT_EQ(status, 0);
  // A zero length is a bad argument even though the file has content.
  EXPECT_EQ(Upload(handle.get(), Bucket() + "/empty.jpg", "12345", &status, 0), vexupyun::kBadArgument);
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kStorageService, Bucket() + "/short.jpg").empty());
}

TEST_F(UpyunClientTest, ContentPastTheUploadBoundIsRefusedBeforeItIsRead) {
  ASSERT_TRUE(StartSimulator(false));
  HandlePtr handle = Connect();
  int status = -1;
  // The file holds just five bytes. Had the read come before the size check, the result would be
  // kFileUnreadable.
  EXPECT_EQ(Upload(handle.get(), Bucket() + "/huge.jpg", "12345", &status, vexupyun::kMaxUploadBytes + 1),
            vexupyun::kTooLarge);
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kStorageService, Bucket() + "/huge.jpg").empty());
}

// A storage answer is a small JSON object; a megabyte of answer body ends
// the transfer as failed, whatever its status.
TEST_F(UpyunClientTest, AnAnswerBodyPastItsBoundFailsTheTransfer) {
  ASSERT_TRUE(StartSimulator(false));
  HandlePtr handle = Connect();
  // 1 << 20 is 1,048,576 bytes against a bound of 65,536, and the status is 200, so the size is
  // what fails it.
  sim_->Script({cloudsim::kStorageService, "PUT", Bucket() + "/answer.jpg"},
               cloudsim::Answer::Text(200, std::string(1 << 20, 'a')));
  int status = -1;
  EXPECT_EQ(Upload(handle.get(), Bucket() + "/answer.jpg", "picture", &status), vexupyun::kTransferFailed);
  sim_->Script({cloudsim::kStorageService, "PUT", Bucket() + "/small.jpg"},
               cloudsim::Answer::Text(200, std::string(1000, 'a')));
  // The same kind of scripted answer with 1,000 bytes passes, so scripting itself is not the cause
  // of the failure above.
  EXPECT_EQ(Upload(handle.get(), Bucket() + "/small.jpg", "picture", &status), vexupyun::kOk);
}

TEST_F(UpyunClientTest, HandlesNeedTheGlobalStateCredentialsAndAnEndpoint) {
  // No simulator runs in this test; these checks fail inside CreateHandle, before any network use.
  EXPECT_EQ(Connect("op", ""), nullptr);
  EXPECT_EQ(Connect("", "secret"), nullptr);
  // A second set-up and one clean-up leave the state set up.
  ASSERT_EQ(vexupyun::GlobalInit(), vexupyun::kOk);
  // The count goes from 1 to 2 and back to 1, so handles can still be made.
  vexupyun::GlobalCleanup();
  HandlePtr handle = Connect("op", "secret");
  ASSERT_NE(handle, nullptr);
  int status = -1;
  // The endpoint is still empty, and Prepare reports that before it sets up a transfer.
  EXPECT_EQ(Upload(handle.get(), "/bucket/a.jpg", "x", &status), vexupyun::kNoEndpoint);

  // Now the count reaches 0. The handle made above may still be destroyed later, since
  // DestroyHandle does not need the global state.
  vexupyun::GlobalCleanup();
  EXPECT_EQ(Connect("op", "secret"), nullptr);
  ASSERT_EQ(vexupyun::GlobalInit(), vexupyun::kOk);  // for TearDown's clean-up
}

TEST_F(UpyunClientTest, TlsPeerIsVerifiedAgainstTheConfiguredCa) {
  ASSERT_TRUE(StartSimulator(true));
  HandlePtr trusted = Connect();
  int status = 0;
  ASSERT_EQ(Upload(trusted.get(), Bucket() + "/tls.jpg", "over tls", &status), vexupyun::kOk);
  EXPECT_EQ(status, 200);
  std::string stored;
  EXPECT_EQ(PublicGet(PublicUrl("tls.jpg"), &stored, sim_->CaFile()), 200);
  EXPECT_EQ(stored, "over tls");

  vexupyun::Endpoint untrusting = vexupyun::GetEndpoint();
  untrusting.caFile.clear();
  vexupyun::SetEndpoint(untrusting);
  // A new handle is needed, because the first one keeps its own copy of the endpoint with the CA
  // file.
  HandlePtr unverified = Connect();
  EXPECT_EQ(Upload(unverified.get(), Bucket() + "/tls2.jpg", "over tls", &status), vexupyun::kTransferFailed);
  // The handshake fails before any HTTP answer, so there is no status to report.
  EXPECT_EQ(status, 0);
}

// Hand-made requests the storage must refuse although the signature is
// made with the right password.
TEST_F(UpyunClientTest, StorageRefusesStaleDatesDamagedBodiesAndForeignPaths) {
  ASSERT_TRUE(StartSimulator(false));
  // The requests are built by hand because UploadFile sends a current date and the matching digest
  // by itself.
  const std::string key = vexupyun::Md5Hex(sim_->options().storagePassword);
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  struct Case {
    const char* what;
    const char* method;
    std::string path;
    int64_t dateSeconds;
    std::string contentMd5;
    long status;
  };
  // Every row is signed correctly for the method, path, date and digest it sends, so a refusal
  // comes from another rule. The first row is the accepted one the others depart from.
  const Case cases[] = {
      {"well-formed upload", "PUT", Bucket() + "/ok.jpg", now, vexupyun::Md5Hex("body"), 200},
      {"date too old", "PUT", Bucket() + "/old.jpg", now - 3600, vexupyun::Md5Hex("body"), 401},
      {"body differs from its digest", "PUT", Bucket() + "/bad.jpg", now, vexupyun::Md5Hex("other"), 400},
      {"another bucket", "PUT", "/other-bucket/a.jpg", now, vexupyun::Md5Hex("body"), 404},
      {"bucket without a name", "PUT", Bucket() + "/", now, vexupyun::Md5Hex("body"), 404},
      {"another method", "POST", Bucket() + "/post.jpg", now, "", 405},
  };
  for (const Case& c : cases) {
    const std::string date = vexupyun::Rfc1123Date(c.dateSeconds);
    const std::string signature = vexupyun::SignRequest(key, c.method, c.path, date, c.contentMd5);
    CURL* easy = curl_easy_init();
    // These paths hold no characters that need encoding, so the same text can be signed and put
    // into the URL.
    const std::string url = sim_->BaseUrl(cloudsim::kStorageService) + c.path;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Authorization: UpYun sim-operator:" + signature).c_str());
    headers = curl_slist_append(headers, ("Date: " + date).c_str());
    if (!c.contentMd5.empty()) headers = curl_slist_append(headers, ("Content-MD5: " + c.contentMd5).c_str());
    std::string answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, c.method);
    // The body is the same in every row, so the row with the digest of "other" is the one that
    // disagrees with it.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "body");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    long status = 0;
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Freed only after the transfer, since libcurl uses the list without copying it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    EXPECT_EQ(status, c.status) << c.what << ": " << answer;
  }
  std::string stored;
  EXPECT_EQ(PublicGet(PublicUrl("ok.jpg"), &stored), 200);
  EXPECT_EQ(stored, "body");
  // The upload with the wrong digest was turned down and also left nothing stored.
  EXPECT_EQ(PublicGet(PublicUrl("bad.jpg"), &stored), 404);
}

TEST_F(UpyunClientTest, StorageStaysWithinItsCapacityDroppingTheOldestFiles) {
  // With room for 10 bytes, two files of 4 make 8. The third would make 12, so "one" is dropped
  // and 8 remain.
  ASSERT_TRUE(StartSimulator(false, 10));
  HandlePtr handle = Connect();
  int status = 0;
  ASSERT_EQ(Upload(handle.get(), Bucket() + "/one", "aaaa", &status), vexupyun::kOk);
  ASSERT_EQ(Upload(handle.get(), Bucket() + "/two", "bbbb", &status), vexupyun::kOk);
  ASSERT_EQ(Upload(handle.get(), Bucket() + "/three", "cccc", &status), vexupyun::kOk);
  // Eleven bytes exceed the whole capacity, so dropping files could not help. It is refused, and
  // "two" and "three" stay.
  EXPECT_EQ(Upload(handle.get(), Bucket() + "/huge", "0123456789x", &status), vexupyun::kRefused);
  EXPECT_EQ(status, 413);
  std::string stored;
  EXPECT_EQ(PublicGet(PublicUrl("one"), &stored), 404);
  // Append adds to the string, so the body of the 404 answer has to go before the next comparison.
  stored.clear();
  EXPECT_EQ(PublicGet(PublicUrl("two"), &stored), 200);
  EXPECT_EQ(stored, "bbbb");
  EXPECT_EQ(PublicGet(PublicUrl("three"), &stored), 200);
}

}  // namespace
