// The simulator's small parts: query splitting, JSON type changes, the
// session store, digests and the program's arguments.
#include "program/program_settings.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "server/listener.h"
#include "server/sessions.h"

#include <vexor/testsupport/temp_dir.h>

#include <gtest/gtest.h>

namespace cloudsim {
namespace {

// Calls the simulator's helpers directly, without starting a simulator: query splitting, type
// changes in JSON, JSON parsing, digests, the session store and the program's settings. Several
// tests run a table of inputs through one function. The session store takes the time as an
// argument, so the test steps through idle and lock limits without waiting. The settings test
// writes its ini files to a temporary folder and passes one settings object to every call.
TEST(CloudsimUnits, QueryTextSplitsInOrderAndDecodes) {
  // Order and repeated names are kept, so b may occur twice. Empty pieces between ampersands
  // vanish, and a name without an equals sign gets an empty value. Only the first equals sign
  // splits, so x=1=2 gives the value 1=2. A plus becomes a space, and a percent sign not followed
  // by two hex digits stays as written.
  struct Case {
    const char* text;
    Pairs pairs;
  } cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"&token=x&&av=1", {{"token", "x"}, {"av", "1"}}},
      {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
      {"k=a+b%20c%2f%2F", {{"k", "a b c//"}}},
      {"flag&e=", {{"flag", ""}, {"e", ""}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},
      {"x=1=2", {{"x", "1=2"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseQueryText(c.text), c.pairs) << c.text;
}

TEST(CloudsimUnits, ChangeTypeGivesAnotherTypeAtThePath) {
  Json::Value root;
  ASSERT_TRUE(ParseJson(R"({"code":0,"data":{"n":5,"t":"x","a":[1],"o":{},"z":null}})", &root));
  struct Case {
    const char* path;
    Json::ValueType before;
  } cases[] = {{"data.n", Json::intValue}, {"data.t", Json::stringValue},
               {"data.a", Json::arrayValue}, {"data.o", Json::objectValue},
               {"data.z", Json::nullValue}, {"code", Json::intValue}};
  for (const Case& c : cases) {
    // Each case changes its own copy, so the types in the table hold for every path.
    Json::Value copy = root;
    ASSERT_TRUE(ChangeTypeAt(&copy, c.path)) << c.path;
    Json::Value node = copy;
    std::string path = c.path;
    // Walks the dotted path to the changed node. For data.n, of length 6, the first dot is at 4
    // and gives data; the next search finds none, so min turns the result into 6 and gives n. The
    // start then becomes 7 and ends the loop.
    for (size_t start = 0; start <= path.size();) {
      const size_t dot = std::min(path.find('.', start), path.size());
      node = node[path.substr(start, dot - start)];
      start = dot + 1;
    }
    EXPECT_NE(node.type(), c.before) << c.path;
  }
  Json::Value copy = root;
  // The first path names no member and the second steps below a number. Either would show in the
  // comparison with root if it added members on its way.
  EXPECT_FALSE(ChangeTypeAt(&copy, "data.missing"));
  EXPECT_FALSE(ChangeTypeAt(&copy, "data.n.deeper"));
  EXPECT_EQ(copy, root) << "a path that leads nowhere changes nothing";
}

TEST(CloudsimUnits, ParseJsonRefusesWhatIsNotJson) {
  Json::Value v;
  // The last text is a complete object with one brace too many, so anything left over after the
  // value counts as an error.
  for (const char* text : {"", "<html>", "{\"a\":", "{\"a\":1}}"}) {
    EXPECT_FALSE(ParseJson(text, &v)) << text;
  }
  EXPECT_TRUE(ParseJson("[1]", &v));
}

TEST(CloudsimUnits, Md5HexOfKnownTexts) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The argument counts bytes, and each byte gives two hex digits.
  EXPECT_EQ(RandomHex(16).size(), 32u);
  EXPECT_NE(RandomHex(16), RandomHex(16));
}

TEST(CloudsimUnits, SessionsExpireByIdleTimeAndLockAfterFailures) {
  // Idle limit 1000 ms, lock after 2 failures, lock time 5000 ms.
  Sessions sessions(1000, 2, 5000);
  const std::string token = sessions.Issue("a", 0);
  std::string account;
  // A use exactly at the limit still counts and renews the session: the use at 1000 lets the one
  // at 2000 pass, while 3001 comes 1001 ms after the last use and is too late.
  EXPECT_EQ(sessions.Use(token, 1000, &account), Sessions::Check::Ok);
  EXPECT_EQ(account, "a");
  EXPECT_EQ(sessions.Use(token, 2000, nullptr), Sessions::Check::Ok);
  EXPECT_EQ(sessions.Use(token, 3001, nullptr), Sessions::Check::Expired);
  EXPECT_EQ(sessions.Use(token, 3002, nullptr), Sessions::Check::Expired) << "expired stays expired";
  EXPECT_EQ(sessions.Use("", 0, nullptr), Sessions::Check::Missing);
  // This text has the shape of an issued token and is merely not known, unlike the next one, whose
  // shape is wrong.
  EXPECT_EQ(sessions.Use(std::string(32, 'f'), 0, nullptr), Sessions::Check::Unknown);
  EXPECT_EQ(sessions.Use("nope", 0, nullptr), Sessions::Check::Malformed) << "no token it could issue";

  // The residue is the number of failures left before the lock: 1 after the first, 0 after the
  // second, which locks.
  EXPECT_EQ(sessions.RecordFailure("a", 0).residue, 1);
  const Sessions::Lockout locked = sessions.RecordFailure("a", 100);
  EXPECT_EQ(locked.residue, 0);
  EXPECT_EQ(locked.lockSeconds, 5);
  EXPECT_EQ(sessions.LockSecondsLeft("a", 100), 5);
  // The lock set at 100 ends at 5100. At 4101 there are 999 ms left, which are rounded up to one
  // second; at 5100 nothing is left.
  EXPECT_EQ(sessions.LockSecondsLeft("a", 4101), 1);
  EXPECT_EQ(sessions.LockSecondsLeft("a", 5100), 0);
  EXPECT_EQ(sessions.LockSecondsLeft("b", 100), 0);
  EXPECT_EQ(sessions.RecordFailure("a", 5100).residue, 1) << "a lock that ran out starts over";
}

TEST(CloudsimUnits, ProgramArgumentsAndSettingsFile) {
  vextest::TempDir dir;
  const std::string ini = dir.File("sim.ini");
  // The key under [other] must be passed over, and the blanks around the equals sign must not
  // become part of the value.
  vextest::WriteFile(ini,
                     "; shared keys\n[other]\napp_key=ffffffffffffffffffffffffffffffff\n"
                     "[simulator]\napp_key = 0123456789abcdef0123456789abcdef\nlock_seconds=30\n");
  ProgramSettings settings;
  std::string error;
  ASSERT_TRUE(ParseProgramArguments({"--plain", "--world", "w.json", "--settings", ini}, &settings,
                                    &error))
      << error;
  EXPECT_FALSE(settings.options.tls);
  EXPECT_EQ(settings.options.worldFile, "w.json");
  EXPECT_EQ(settings.options.appKey, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(settings.options.lockSeconds, 30);

  // The ini file still supplies its own key here, so the value below shows which of the two
  // sources was applied.
  ASSERT_TRUE(ParseProgramArguments({"--settings", ini, "--app-key", "abcdefabcdefabcdefabcdefabcdefab"},
                                    &settings, &error));
  EXPECT_EQ(settings.options.appKey, "abcdefabcdefabcdefabcdefabcdefab") << "the command line wins";

  vextest::WriteFile(dir.File("bad.ini"), "[simulator]\nlock_seconds=soon\n");
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--world"}, "needs a value"},
      {{"--what"}, "unknown argument"},
      {{"--app-key", "ABCDEF"}, "32 lower-case"},
      {{"--settings", dir.File("none.ini")}, "cannot read"},
      {{"--settings", dir.File("bad.ini")}, "not a number"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseProgramArguments(c.args, &settings, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cloudsim
