// The entry server list: parsing, the cache file and the download guard,
// against the simulator's list server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "JWNet/entry/entry_config_parser.h"
#include "JWNet/entry/net_settings.h"
#include "cloudsim/entry/list_cipher.h"
#include "cloudsim/entry/list_server.h"
#include "codec/des_variant.h"
#include "vexor/testsupport/full_disk.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet {
namespace {

using cloudsim::entry::EncodeListFile;
using cloudsim::entry::ListEntry;
using cloudsim::entry::ListJson;

// NetSettings is expected to give this key by default, and the byte array in the decryption test
// spells it too; change them together.
constexpr const char* kKey = "Tavik507";

// Joins a group's endpoints in the order the set iterates them, which need not be the order of the
// list. An index past the last group gives an empty text.
std::string GroupText(EntryConfigParser& parser, uint32_t index) {
  EndpointSet set;
  parser.GetGroup(index, &set);
  std::string text;
  for (const EntryEndpoint& endpoint : set) text += (text.empty() ? "" : ",") + endpoint.Text();
  return text;
}

TEST(QZNetEntryList, ParsesGroupsInOrderWithFallbackToTheIp) {
  EntryConfigParser parser(kKey);
  // The domain comes first when it resolves (localhost, from the hosts
  // file), the ip otherwise; a text that is no host name is not resolved.
  const std::string json = ListJson({{{"10.0.0.5", "", 9000}, {"127.0.0.1", "", 9001}},
                                     {{"127.0.0.2", "", 9002}, {"127.0.0.2", "", 9002}},
                                     {{"10.0.0.7", "localhost", 9003}, {"10.0.0.8", "bad host:1", 9004}}},
                                    "2.3");
  ASSERT_TRUE(parser.ParseConfig(EncodeListFile(json, kKey)));
  EXPECT_EQ(3u, parser.GetGroupCount());
  EXPECT_EQ("10.0.0.5:9000,127.0.0.1:9001", GroupText(parser, 0));
  EXPECT_EQ("127.0.0.2:9002", GroupText(parser, 1));  // a duplicate is kept once
  EXPECT_EQ("10.0.0.8:9004,127.0.0.1:9003", GroupText(parser, 2));
  EXPECT_EQ("", GroupText(parser, 3));
  EXPECT_EQ("2.3", parser.Version());
  EXPECT_EQ("2024-05-01", parser.Date());
  EndpointSet all;
  parser.GetAllEndpoints(&all);
  EXPECT_EQ(5u, all.size());
  // The same text again is not parsed again.
  EXPECT_FALSE(parser.ParseConfig(EncodeListFile(json, kKey)));
}

// Each bad file is offered to a parser that already holds two groups, so a list refused only after
// some of it was taken over would show as a changed count or port.
TEST(QZNetEntryList, InvalidListsLeaveTheGroupsAsTheyWere) {
  const std::string good = ListJson({{{"127.0.0.1", "", 9000}}, {{"127.0.0.1", "", 9001}}});
  struct Case {
    const char* what;
    std::string file;
  };
  // The second case opens with a valid group on port 7000, which must not slip in before port 0
  // fails the list. The wrong key differs in its last character only. 18446744073709551615 is 2^64
  // - 1, more than a signed 64-bit integer holds.
  const Case cases[] = {
      {"group_num 3 with four groups",
       EncodeListFile(ListJson({{{"127.0.0.1", "", 1}}, {{"127.0.0.1", "", 2}}, {{"127.0.0.1", "", 3}},
                                {{"127.0.0.1", "", 4}}},
                               "1", 3),
                      kKey)},
      {"a group whose only entry has port 0",
       EncodeListFile(ListJson({{{"127.0.0.1", "", 7000}}, {{"127.0.0.1", "", 0}}}), kKey)},
      {"the wrong key", EncodeListFile(good, "Tavik508")},
      {"not JSON", EncodeListFile("{\"version\": ", kKey)},
      {"no groups member", EncodeListFile(R"({"version":"1","date":"d","group_num":0})", kKey)},
      {"a negative group_num",
       EncodeListFile(R"({"version":"1","date":"d","group_num":-1,"groups":[]})", kKey)},
      {"a group_num past every integer",
       EncodeListFile(R"({"version":"1","date":"d","group_num":1e300,"groups":[]})", kKey)},
      {"a port past every signed integer",
       EncodeListFile(R"({"version":"1","date":"d","group_num":1,)"
                      R"("groups":[{"config":[{"ip":"127.0.0.1","port":18446744073709551615}]}]})",
                      kKey)},
  };
  for (const Case& each : cases) {
    EntryConfigParser parser(kKey);
    ASSERT_TRUE(parser.ParseConfig(EncodeListFile(good, kKey)));
    EXPECT_FALSE(parser.ParseConfig(each.file)) << each.what;
    EXPECT_EQ(2u, parser.GetGroupCount()) << each.what;
    EXPECT_EQ("127.0.0.1:9000", GroupText(parser, 0)) << each.what;
    EXPECT_EQ("127.0.0.1:9001", GroupText(parser, 1)) << each.what;
  }
}

TEST(QZNetEntryList, SimulatorEncryptionMatchesTheClientDecryption) {
  const uint8_t key[8] = {'T', 'a', 'v', 'i', 'k', '5', '0', '7'};
  // Lengths 2, 15 and 16: less than one 8-byte DES block, one byte short of two blocks, and
  // exactly two. The returned length must leave out any padding.
  for (const std::string plain : {"{}", "{\"version\":\"1\"}", "0123456789abcdef"}) {
    const std::vector<uint8_t> cipher = cloudsim::entry::EncryptEcb(plain, kKey);
    std::vector<uint8_t> output(cipher.size() + 8, 0);
    const size_t length = DesDecryptEcb(cipher.data(), cipher.size(), key, output.data());
    EXPECT_EQ(plain, std::string(output.begin(), output.begin() + static_cast<long>(length)));
  }
}

TEST(QZNetEntryList, EndpointTextsParse) {
  struct Case {
    const char* text;
    const char* endpoint;
    bool valid;
  };
  const Case cases[] = {{"127.0.0.1:80", "127.0.0.1:80", true},
                        {"127.0.0.1", "127.0.0.1:0", false},
                        {":80", "255.255.255.255:0", false},
                        {"0.0.0.0:80", "0.0.0.0:80", false},
                        {"127.0.0.1:65616", "127.0.0.1:80", true}};
  for (const Case& each : cases) {
    const EntryEndpoint endpoint = EntryConfigParser::ParseEndpoint(each.text, false);
    EXPECT_EQ(each.valid, endpoint.IsValid()) << each.text;
    if (each.valid) {
      EXPECT_EQ(each.endpoint, endpoint.Text()) << each.text;
    }
  }
  // Without a folder the name stands alone, with no leading slash that would point at the root.
  EXPECT_EQ("entry_config.dat", EntryConfigParser::CachePath(""));
  EXPECT_EQ("/x/entry_config.dat", EntryConfigParser::CachePath("/x"));
}

class QZNetEntryListDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test thread runs the downloads itself, so it cannot step the clock during a pause
    // between attempts; the clock has to advance on its own.
    clock->SetAutoAdvance(true);
    ASSERT_TRUE(server.Start());
    server.SetList(good);
  }
  std::string Url() const { return server.BaseUrl() + cloudsim::entry::kListPath; }
  // Drops the last character of the folder path, its closing slash, because CachePath puts one in
  // itself: "/x" gives "/x/entry_config.dat".
  std::string Cache() const { return EntryConfigParser::CachePath(folder.path().substr(0, folder.path().size() - 1)); }
  std::string Folder() const { return folder.path().substr(0, folder.path().size() - 1); }

  vextest::ScopedManualClock clock;
  vextest::TempDir folder;
  cloudsim::entry::ListServer server;
  const std::string good = ListJson({{{"127.0.0.1", "", 9000}}});
};

TEST_F(QZNetEntryListDownload, DownloadFillsTheCacheAndALaterRunStartsFromIt) {
  EntryConfigParser first(kKey);
  ASSERT_TRUE(first.UpdateConfig(Url(), Folder(), true));
  // The cache is the served file byte for byte, still encrypted, so a later run needs the same key
  // to read it.
  EXPECT_EQ(server.File(), vextest::ReadFile(Cache()));
  EXPECT_EQ(1, server.Requests());

  // From here only the cache can supply a list, so the second parser's success and its endpoint
  // must come from the file.
  server.SetFailureStatus(503);
  EntryConfigParser second(kKey);
  EXPECT_TRUE(second.UpdateConfig(Url(), Folder(), true));
  EXPECT_EQ("127.0.0.1:9000", GroupText(second, 0));
  EXPECT_EQ(3, server.Requests());  // two failed attempts
  EXPECT_EQ(server.File(), vextest::ReadFile(Cache()));
}

TEST_F(QZNetEntryListDownload, CacheIsKeptUntilANewListIsCompleteAndValid) {
  EntryConfigParser parser(kKey);
  ASSERT_TRUE(parser.UpdateConfig(Url(), Folder(), false));
  const std::string cached = vextest::ReadFile(Cache());

  server.SetList(ListJson({{{"127.0.0.1", "", 9000}}}), "Tavik508");  // undecryptable
  EXPECT_TRUE(parser.UpdateConfig(Url(), Folder(), false));
  EXPECT_EQ(cached, vextest::ReadFile(Cache()));

  server.SetList(ListJson({{{"127.0.0.1", "", 9555}}}));
  // The complete file would bring port 9555, so reading 9000 afterwards shows that nothing of the
  // cut one was used.
  server.SetTruncateAt(10);  // cut short
  parser.UpdateConfig(Url(), Folder(), false);
  EXPECT_EQ(cached, vextest::ReadFile(Cache()));
  EXPECT_EQ("127.0.0.1:9000", GroupText(parser, 0));

  server.SetTruncateAt(-1);
  EXPECT_TRUE(parser.UpdateConfig(Url(), Folder(), false));
  EXPECT_EQ(server.File(), vextest::ReadFile(Cache()));
  EXPECT_EQ("127.0.0.1:9555", GroupText(parser, 0));
}

// A disk that takes nothing more: the downloaded list is used all the same
// (live video needs no disk); only its cache is not kept.
TEST_F(QZNetEntryListDownload, AFullDiskKeepsNoCacheButTheListIsUsed) {
  EntryConfigParser parser(kKey);
  {
    vextest::FullDisk full(0);
    EXPECT_TRUE(parser.UpdateConfig(Url(), Folder(), false));
  }
  EXPECT_EQ("127.0.0.1:9000", GroupText(parser, 0));
  EXPECT_EQ("", vextest::ReadFile(Cache()));
  // The temporary file beside the cache must hold nothing either, so no partial list is left
  // behind.
  EXPECT_EQ("", vextest::ReadFile(Cache() + ".tmp"));
}

TEST_F(QZNetEntryListDownload, GuardedUpdatesDownloadOncePerMinute) {
  EntryConfigParser parser(kKey);
  ASSERT_TRUE(parser.UpdateConfig(Url(), Folder(), true));
  const int afterFirst = server.Requests();
  // 59 s is inside the one-minute guard; the further 1.1 s makes 60.1 s and lets the next update
  // through.
  clock->AdvanceMs(59000);
  parser.UpdateConfig(Url(), Folder(), true);
  EXPECT_EQ(afterFirst, server.Requests());
  clock->AdvanceMs(1100);
  parser.UpdateConfig(Url(), Folder(), true);
  EXPECT_EQ(afterFirst + 1, server.Requests());

  // While a list is loaded and the last download failed: every five minutes.
  server.SetFailureStatus(500);
  // 61 s passes the one-minute guard, so this update reaches the failing server and starts the
  // longer wait.
  clock->AdvanceMs(61000);
  parser.UpdateConfig(Url(), Folder(), true);
  const int afterFailure = server.Requests();
  clock->AdvanceMs(120000);
  parser.UpdateConfig(Url(), Folder(), true);
  EXPECT_EQ(afterFailure, server.Requests());
  // 120 s + 181 s = 301 s, just past five minutes. A failed update may make more than one attempt,
  // hence the greater-than check instead of an exact count.
  clock->AdvanceMs(181000);
  parser.UpdateConfig(Url(), Folder(), true);
  EXPECT_GT(server.Requests(), afterFailure);
  // Unguarded goes at once.
  const int beforeForced = server.Requests();
  parser.UpdateConfig(Url(), Folder(), false);
  EXPECT_GT(server.Requests(), beforeForced);
}

TEST_F(QZNetEntryListDownload, TheKeyIsASetting) {
  vextest::WriteFile(folder.File("service.ini"), "[service]\r\nentry_list_key=Other123\r\n");
  // The variable belongs to the whole process, so it is unset below; left in place, it would still
  // name this test's file when later tests load their settings.
  setenv("VEXOR_SERVICE_INI", folder.File("service.ini").c_str(), 1);
  EXPECT_EQ("Other123", NetSettings::Load().entryListKey);
  EntryConfigParser parser(NetSettings::Load().entryListKey);
  server.SetList(good, "Other123");
  EXPECT_TRUE(parser.UpdateConfig(Url(), Folder(), false));
  unsetenv("VEXOR_SERVICE_INI");
  EXPECT_EQ("Tavik507", NetSettings::Load().entryListKey);
}

}  // namespace
}  // namespace qznet
