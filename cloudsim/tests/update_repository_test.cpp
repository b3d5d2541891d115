// The client update repository: the upgrade check's link is a folder that
// serves the world's update files and a manifest made from them.
#include <vexor/base/folders.h>

#include <fstream>
#include <iterator>

#include "sim_fixture.h"

namespace cloudsim::testing {
namespace {

// Follows the way a client updates itself over http: the upgrade check gives a link, the manifest
// below it lists files with their MD5, and the files are fetched below the same link. SetUp gives
// the world five update files that differ in how they are listed, served and digested. Tests
// change the running simulator's world through EditWorld, and Link asks again at each call, so it
// follows such edits. Two tests also parse worlds of their own to check how contents and program
// names are read.
class CloudsimUpdateRepository : public SimFixture {
 protected:
  void SetUp() override {
    // The fixture's set-up comes first, since the edit below works on sim_.
    SimFixture::SetUp();
    sim_->EditWorld([](World& world) {
      // The members in order are the name, the content, the manifest's IsMD5 value, an MD5 that
      // replaces the computed one unless empty, whether the manifest lists the file, whether it is
      // served, a program of the simulator's folder to take the bytes from, and whether that
      // program must carry the announced version.
      world.updateFiles = {
          UpdateFile{"patchrun", "installer bytes", 1, "", true, true, "", false},
          UpdateFile{"pkg/core.zip", "core package", 0, "", true, true, "", false},
          UpdateFile{"bad.zip", "real bytes", 1, std::string(32, 'a'), true, true, "", false},
          UpdateFile{"hidden.bin", "not listed", 1, "", false, true, "", false},
          UpdateFile{"gone.zip", "listed but not served", 1, "", true, false, "", false},
      };
    });
  }

  // The upgrade check's link for a client that is behind.
  std::string Link() {
    // The version asked with is below the announced 4.9.2, so the answer has a link to give.
    const Json::Value answer =
        GetJson(kClientUpdateService, "/app/upgrade?av=1&version=4.9.1&platform=pc&package_name=p");
    return answer["data"]["link"].asString();
  }
};

TEST_F(CloudsimUpdateRepository, ManifestListsTheListedFilesWithTheirMd5) {
  const std::string link = Link();
  ASSERT_EQ(link.rfind(sim_->BaseUrl(kClientUpdateService) + "/update/", 0), 0u) << link;
  const HttpResult manifest = HttpGet(link + "/upgrademd5.ini", Http());
  ASSERT_EQ(manifest.curlCode, 0);
  EXPECT_EQ(manifest.status, 200);
  // Four of the five files appear: hidden.bin is left out and the numbering closes up, which makes
  // gone.zip File3. bad.zip shows its fixed MD5 instead of that of its bytes. The text is compared
  // whole, so order and line ends count too.
  const std::string expected =
      "[Summary]\r\nCount=4\r\n"
      "[File0]\r\nFileName=patchrun\r\nIsMD5=1\r\nMD5=" + Md5Hex("installer bytes") + "\r\n"
      "[File1]\r\nFileName=pkg/core.zip\r\nIsMD5=0\r\nMD5=" + Md5Hex("core package") + "\r\n"
      "[File2]\r\nFileName=bad.zip\r\nIsMD5=1\r\nMD5=" + std::string(32, 'a') + "\r\n"
      "[File3]\r\nFileName=gone.zip\r\nIsMD5=1\r\nMD5=" + Md5Hex("listed but not served") + "\r\n";
  EXPECT_EQ(manifest.body, expected);
}

TEST_F(CloudsimUpdateRepository, ServesFilesBelowTheFolderAndRefusesOthers) {
  const std::string link = Link();
  struct Case {
    std::string name;
    long status;
    std::string body;
  };
  // Being listed and being served are independent: hidden.bin is missing from the manifest yet is
  // served, while gone.zip is listed yet answers 404 like a name the world does not have.
  const Case cases[] = {
      {"patchrun", 200, "installer bytes"},
      {"pkg/core.zip", 200, "core package"},
      {"hidden.bin", 200, "not listed"},
      {"gone.zip", 404, ""},
      {"nothing.zip", 404, ""},
  };
  for (const Case& c : cases) {
    const HttpResult got = HttpGet(link + "/" + c.name, Http());
    ASSERT_EQ(got.curlCode, 0) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    if (c.status == 200) {
      EXPECT_EQ(got.body, c.body) << c.name;
    }
  }
  // The path contains the announced version, and exactly one entry is expected because the loop
  // fetched this file once.
  const auto journal = sim_->JournalFor(kClientUpdateService, "/update/4.9.2/pkg/core.zip");
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].answeredBy, "route");
  // Only paths below the folder reach it.
  EXPECT_EQ(HttpGet(sim_->BaseUrl(kClientUpdateService) + "/updates/patchrun", Http()).status, 501);
  // The same path on another service gets 501, so the repository belongs to the client update
  // service alone.
  EXPECT_EQ(HttpGet(sim_->BaseUrl(kBaseService) + "/update/4.9.2/patchrun", Http()).status, 501);
}

TEST_F(CloudsimUpdateRepository, TheWorldNamesTheAnnouncedVersionAndServesPackageFilesFromTheDisk) {
  // The leading colons are needed because plain testing would mean cloudsim::testing here.
  const std::string program = ::testing::TempDir() + "update-repository-program.bin";
  // The length is given because the text holds a zero byte, at which a plain conversion would
  // stop; 21 also takes in the literal's closing zero. The first byte is a literal of its own, as
  // the E after it would otherwise be read as a hex digit.
  const std::string bytes(
      "\x7f"
      "ELF program bytes\0\x01",
      21);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // ParseWorld reads the file.
  std::ofstream(program, std::ios::binary) << bytes;
  World world;
  std::string error;
  ASSERT_TRUE(
      ParseWorld(R"({"update_version": "5.0.1", "update_files": [{"name": "updated", "path": ")" + program + R"("}]})",
                 &world, &error))
      << error;
  EXPECT_EQ(world.updateVersion, "5.0.1");
  ASSERT_EQ(world.updateFiles.size(), 1u);
  EXPECT_EQ(world.updateFiles[0].content, bytes);
  // A file that cannot be read refuses the world while it is parsed, not later when a client asks
  // for the file.
  EXPECT_FALSE(ParseWorld(R"({"update_files": [{"name": "updated", "path": "/no/such/file"}]})", &world, &error));
  EXPECT_NE(error.find("/no/such/file"), std::string::npos) << error;

  sim_->EditWorld([](World& edited) { edited.updateVersion = "5.0.1"; });
  struct Case {
    const char* version;
    const char* announced;
  };
  // Only versions below the announced one are told of it. An equal version gets an empty answer,
  // and so does 5.1, which is above 5.0.1 although it has fewer parts.
  for (const Case& c : {Case{"4.9.2", "5.0.1"}, Case{"5.0.0", "5.0.1"}, Case{"5.0.1", ""}, Case{"5.1", ""}}) {
    const Json::Value answer = GetJson(
        kClientUpdateService, std::string("/app/upgrade?av=1&version=") + c.version + "&platform=pc&package_name=p");
    EXPECT_EQ(answer["data"]["version"].asString(), c.announced) << c.version;
  }
  EXPECT_NE(Link().find("/update/5.0.1"), std::string::npos) << Link();
}

// The simulator's own programs as update files: served as they lie in its
// folder, or left out of the manifest and not served when they are missing
// or cannot carry the announced version (the simulator's own program has
// no version resource).
TEST_F(CloudsimUpdateRepository, AProgramOfTheSimulatorsFolderIsServedAsItLies) {
  sim_->EditWorld([](World& world) {
    const UpdateFile asItLies{"tools/cloudsim", "", 1, "", true, true, "cloudsim", false};
    const UpdateFile unstampable{"stamped", "", 1, "", true, true, "cloudsim", true};
    const UpdateFile missing{"missing", "", 1, "", true, true, "no-such-program", false};
    // This replaces the whole list from SetUp, so the manifest below counts only the first of
    // these three.
    world.updateFiles = {asItLies, unstampable, missing};
  });
  std::ifstream in(vexbase::ProgramFolder() + "cloudsim", std::ios::binary);
  const std::string program(std::istreambuf_iterator<char>(in), {});
  // A program that could not be opened would read as empty, and the comparisons below would then
  // say nothing about its bytes.
  ASSERT_FALSE(program.empty());
  const std::string link = Link();
  const HttpResult manifest = HttpGet(link + "/upgrademd5.ini", Http());
  EXPECT_EQ(manifest.body,
            "[Summary]\r\nCount=1\r\n[File0]\r\nFileName=tools/cloudsim\r\nIsMD5=1\r\nMD5=" + Md5Hex(program) + "\r\n");
  const HttpResult served = HttpGet(link + "/tools/cloudsim", Http());
  EXPECT_EQ(served.status, 200);
  // Comparing inside a truth check keeps a failure from printing the whole binary.
  EXPECT_TRUE(served.body == program) << "the program's bytes as they lie";
  EXPECT_EQ(HttpGet(link + "/stamped", Http()).status, 404);
  EXPECT_EQ(HttpGet(link + "/missing", Http()).status, 404);

  World world;
  std::string error;
  // The program must be a bare file name; a path that climbs out of the folder is refused when the
  // world is parsed.
  EXPECT_FALSE(ParseWorld(R"({"update_files": [{"name": "vexor", "program": "../vexor"}]})", &world, &error));
  EXPECT_NE(error.find("no plain name"), std::string::npos) << error;
}

}  // namespace
}  // namespace cloudsim::testing
