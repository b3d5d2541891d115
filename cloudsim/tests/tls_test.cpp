// HTTPS with the CA made at start, verified by libcurl; the client settings
// file that points a client at the simulator.
#include "sim_fixture.h"

#include <vexor/testsupport/temp_dir.h>

#include <curl/curl.h>
#include <sys/stat.h>

namespace cloudsim {
namespace {

using testing::HttpGet;
using testing::HttpOptions;

// Checks from a client's side what a simulator run hands out: its CA, its key file, its settings
// file and its application key. The fixture builds one domain list request, so the HTTPS tests
// differ only in the address they call and the CA they give libcurl. The CloudsimPlain tests make
// simulators of their own without TLS, and the last of them hands broken world files to Start.
class CloudsimTls : public testing::SimFixture {
 protected:
  std::string DomainListUrl(const std::string& base) {
    // The key is read from the running simulator, so the digest in s matches whatever key that run
    // uses.
    return base + "/domain/get_list?user_type=1&platform=pc&qt=2&rt=" +
           std::to_string(NowSeconds()) + "&s=" + Md5Hex(sim_->AppKey());
  }
};

TEST_F(CloudsimTls, GeneratedCaVerifiesByAddressAndHostName) {
  const std::string base = sim_->DomainServiceUrl();
  // A search from position 0 backwards can only match at the start, so this tests for a prefix.
  ASSERT_EQ(base.rfind("https://127.0.0.1:", 0), 0u) << base;
  const auto byAddress = HttpGet(DomainListUrl(base), Http());
  EXPECT_EQ(byAddress.curlCode, CURLE_OK);
  EXPECT_NE(byAddress.body.find("\"code\":0"), std::string::npos);

  const std::string byName = "https://localhost:" + std::to_string(sim_->Port(kDomainService));
  EXPECT_EQ(HttpGet(DomainListUrl(byName), Http()).curlCode, CURLE_OK);
}

TEST_F(CloudsimTls, UntrustedWithoutTheCa) {
  const HttpOptions systemTrustOnly;
  const auto result = HttpGet(DomainListUrl(sim_->DomainServiceUrl()), systemTrustOnly);
  EXPECT_EQ(result.curlCode, CURLE_PEER_FAILED_VERIFICATION);
  // The client gives up during the handshake, before it sends the request, so the journal has no
  // entry for it.
  EXPECT_TRUE(sim_->Journal().empty()) << "nothing reaches the service over an untrusted channel";
}

TEST_F(CloudsimTls, EachRunHasItsOwnCa) {
  // Both simulators run at the same time from the same options, so a CA shared between runs would
  // let the request below succeed.
  Simulator other(MakeOptions());
  ASSERT_TRUE(other.Start());
  HttpOptions foreignCa;
  foreignCa.caFile = other.CaFile();
  EXPECT_EQ(HttpGet(DomainListUrl(sim_->DomainServiceUrl()), foreignCa).curlCode,
            CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(CloudsimTls, ServerKeyIsPrivateToTheOwner) {
  struct stat info {};
  ASSERT_EQ(stat((sim_->RunFolder() + "/server-key.pem").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds; 0600 leaves reading and writing to
  // the owner and nothing to others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CloudsimTls, ClientSettingsFilePointsAtThisRun) {
  const std::string text = vextest::ReadFile(sim_->ClientSettingsFile());
  EXPECT_NE(text.find("[service]\n"), std::string::npos);
  // The line breaks on both sides make the search match a whole line, so a longer key name or a
  // longer value does not pass.
  EXPECT_NE(text.find("\ndomain_service=" + sim_->DomainServiceUrl() + "\n"), std::string::npos);
  EXPECT_NE(text.find("\nca_file=" + sim_->CaFile() + "\n"), std::string::npos);
  EXPECT_NE(text.find("\napp_key=0123456789abcdef0123456789abcdef\n"), std::string::npos);
}

TEST(CloudsimPlain, PlainHttpWhenAskedAndARandomKeyByDefault) {
  Options options;
  options.tls = false;
  // Neither simulator is given a key, so the two can differ below only if each makes its own.
  Simulator first(options);
  Simulator second(options);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  EXPECT_EQ(first.DomainServiceUrl().rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(first.CaFile(), "");
  EXPECT_EQ(first.AppKey().size(), 32u);
  EXPECT_NE(first.AppKey(), second.AppKey());
  const std::string text = vextest::ReadFile(first.ClientSettingsFile());
  // Without TLS the ca_file line is still written, with an empty value.
  EXPECT_NE(text.find("\nca_file=\n"), std::string::npos);
}

TEST(CloudsimPlain, BadWorldFileFailsStartWithTheReason) {
  vextest::TempDir dir;
  const std::string path = dir.File("world.json");
  // The reason is a piece of the expected message, not its whole text.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{\"accounts\": [ {\"account\": 5} ]}", "accounts[0].account has the wrong type"},
      {"{\"accounts\": [ {\"user_id\": 1} ]}", "accounts[0] has no account"},
      {"[1, 2]", "not a JSON object"},
      {"{\"stores\": ", "not JSON"},
  };
  for (const Case& c : cases) {
    vextest::WriteFile(path, c.text);
    Options options;
    options.tls = false;
    options.worldFile = path;
    // Each case rewrites the same file and then makes a fresh simulator, so no failed start
    // carries over into the next.
    Simulator sim(options);
    std::string error;
    EXPECT_FALSE(sim.Start(&error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(sim.Running());
  }
}

}  // namespace
}  // namespace cloudsim
