// The network instance's own rules, on the class itself.
#include <gtest/gtest.h>

#include <cstring>

#include "JWNet/jw_net.h"
#include "JWNet/camera/remote_camera.h"
#include "entry_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet::testing {
namespace {

// Exactly one separator goes, of either kind: "/a//" keeps its first trailing slash, and "/"
// becomes empty. A null path gives an empty string as well.
TEST(QZNetworkInstanceParts, LocalPathLosesOneTrailingSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\data\\", "C:\\data"}, {"/", ""}, {"", ""}, {"/a//", "/a/"}, {"/a/b", "/a/b"}};
  for (const auto& [given, expected] : cases) EXPECT_EQ(expected, CJWNet::NormaliseLocalPath(given)) << given;
  EXPECT_EQ("", CJWNet::NormaliseLocalPath(nullptr));
}

class QZNetworkInstanceRegistry : public ::testing::Test {
 protected:
  void TearDown() override { clock->Release(); }
  ScopedSteppedClock clock;
  vextest::TempDir folder;
  RecordingCameraCallback notices;
};

TEST_F(QZNetworkInstanceRegistry, InitNeedsACameraCallbackAndKeepsTheBuiltInListUrl) {
  CJWNet refused;
  // The fourth field, the camera callback, is null here, and that alone makes Init return -2; the
  // other test leaves the third and fifth null too and succeeds.
  NetworkInitParam none{folder.path().c_str(), "", nullptr, nullptr, nullptr};
  EXPECT_EQ(-2, refused.Init(&none));

  auto net = std::make_unique<CJWNet>();
  NetworkInitParam param{"/tmp/x/", "", nullptr, &notices, nullptr};
  ASSERT_EQ(0, net->Init(&param));
  EXPECT_TRUE(net->isReady());
  EXPECT_EQ("/tmp/x", net->LocalPath());
  EXPECT_EQ("https://127.0.0.1/device_status_info.dat", net->Entry()->ListUrl());
  // net is a local and would be gone before TearDown runs, so the clock has to be released here,
  // ahead of the reset.
  clock->Release();
  net.reset();
}

TEST_F(QZNetworkInstanceRegistry, CamerasComeAndGoByChannel) {
  auto net = std::make_unique<CJWNet>();
  NetworkInitParam param{folder.path().c_str(), "http://127.0.0.1:9", nullptr, &notices, nullptr};
  ASSERT_EQ(0, net->Init(&param));
  const DeviceChannel first{"AQID", 1, 0};
  // The serial is the same as the first one's, so the count of 2 shows that the channel number is
  // part of the registry key.
  const DeviceChannel second{"AQID", 2, 0};
  const RemoteCameraParam one{&first, "u", nullptr};
  const RemoteCameraParam two{&second, "u", nullptr};
  IQZRemoteCamera* a = nullptr;
  IQZRemoteCamera* b = nullptr;
  ASSERT_TRUE(net->createRemoteCamera(&one, &a));
  ASSERT_TRUE(net->createRemoteCamera(&two, &b));
  EXPECT_EQ(2u, net->CameraCount());
  // A camera the instance never registered is only deleted.
  net->destroyRemoteCamera(new RemoteCamera(one, nullptr, nullptr, nullptr));
  EXPECT_EQ(2u, net->CameraCount());
  net->destroyRemoteCamera(a);
  EXPECT_EQ(1u, net->CameraCount());
  net->destroyRemoteCamera(nullptr);
  clock->Release();
  net.reset();  // deletes b
}

TEST(QZNetworkInstanceParts, CameraKeyAndTokenComeFromTheHostTexts) {
  const DeviceChannel channel{"AQIDBA==", 4, 9};  // not a multiple of 3 bytes
  const RemoteCameraParam param{&channel, nullptr, "dG9rZW4="};
  RemoteCamera camera(param, nullptr, nullptr, nullptr);
  // The null user name in the parameters is replaced by this default.
  EXPECT_EQ("owner", camera.UserName());
  EXPECT_EQ(5, camera.Token().length);
  EXPECT_EQ(0, std::memcmp("token", camera.Token().bytes, 5));
  EXPECT_EQ(4, camera.Key().channel);
  EXPECT_EQ(9, camera.Key().linkWord);

  const DeviceChannel bad{"AQI", 1, 1};  // not base64 of whole groups
  // 400 is a multiple of 4, so this is well-formed base64 for 300 bytes; it is the length, not the
  // form, that leaves the token empty.
  const std::string tooLong(400, 'A');
  const RemoteCameraParam badParam{&bad, "x", tooLong.c_str()};
  RemoteCamera broken(badParam, nullptr, nullptr, nullptr);
  EXPECT_EQ(0, broken.Key().deviceId.length);
  // An undecodable serial empties the whole key: the channel was given as 1 and still reads 0.
  EXPECT_EQ(0, broken.Key().channel);
  EXPECT_EQ(0, broken.Token().length);
  EXPECT_FALSE(broken.playLive());  // no network instance to ask
}

}  // namespace
}  // namespace qznet::testing
