// The portal's address rule, the page table and the command line.
#include <gtest/gtest.h>
#include <vexor/base/folders.h>

#include <cstdlib>
#include <fstream>

#include "evhost_log.h"
#include "portal_pages.h"

namespace {

// These tests drive the portal functions through real settings files in the data folder, rewriting
// them before each read, so a changed setting must show on the next call. The folder and the
// environment are shared by the tests, which is why each one removes the files it wrote and puts a
// changed variable back. The page and command line checks need no files and compare exact strings.
TEST(EvhostPortalTest, OnlyHttpsOrLoopbackPortalsAreUsed) {
  const std::string settings = vexbase::DataFolder() + "evhost.ini";
  struct AddressCase {
    const char* setting;
    std::optional<std::string> used;
  };
  // A trailing slash is dropped and a leading "//" gains https. Plain http passes only for
  // loopback, and 127.0.0.1.evil.example.com shows that a host name merely beginning like a
  // loopback address is refused.
  const std::vector<AddressCase> cases = {
      {"https://portal.example.com/", "https://portal.example.com"},
      {"//portal.example.com", "https://portal.example.com"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:9/", "http://localhost:9"},
      {"http://127.1.2.3", "http://127.1.2.3"},
      {"http://portal.example.com", std::nullopt},
      {"http://127.0.0.1.evil.example.com", std::nullopt},
      {"ftp://portal.example.com", std::nullopt},
  };
  for (const AddressCase& c : cases) {
    std::ofstream(settings, std::ios::trunc) << "[Portal]\nAddress=" << c.setting << "\n";
    EXPECT_EQ(PortalAddress(), c.used) << c.setting;
  }
  std::remove(settings.c_str());
  EXPECT_EQ(PortalAddress(), std::string(kDefaultPortalAddress));
}

TEST(EvhostPortalTest, WithoutItsOwnSettingTheServiceSettingsNameThePortalAndItsAuthority) {
  // A host setting left behind would win over the service settings tested here.
  std::remove((vexbase::DataFolder() + "evhost.ini").c_str());
  const std::string service = vexbase::DataFolder() + "portal_service.ini";
  std::ofstream(service, std::ios::trunc) << "[service]\nca_file=/tmp/sim-ca.pem\n[client]\nportal_address=http://127.0.0.1:4567/portal/\n";
  const char* before = std::getenv("VEXOR_SERVICE_INI");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  const std::string kept = before ? before : "";
  setenv("VEXOR_SERVICE_INI", service.c_str(), 1);
  EXPECT_EQ(PortalAddress(), std::string("http://127.0.0.1:4567/portal"));
  EXPECT_EQ(PortalCaFile(), "/tmp/sim-ca.pem");
  // The host's own setting wins.
  std::ofstream(vexbase::DataFolder() + "evhost.ini", std::ios::trunc) << "[Portal]\nAddress=https://own.example\nCaFile=/own.pem\n";
  EXPECT_EQ(PortalAddress(), std::string("https://own.example"));
  EXPECT_EQ(PortalCaFile(), "/own.pem");
  std::remove((vexbase::DataFolder() + "evhost.ini").c_str());
  std::remove(service.c_str());
  // A variable that was unset before is unset again, not left as an empty string.
  if (before) {
    setenv("VEXOR_SERVICE_INI", kept.c_str(), 1);
  } else {
    unsetenv("VEXOR_SERVICE_INI");
  }
}

TEST(EvhostPortalTest, EveryPageHasItsRouteAndOthersNone) {
  // 0 and 10 lie just outside the page numbers and give no address.
  EXPECT_FALSE(PortalPageAddress("https://p", 0, "t", "a"));
  EXPECT_FALSE(PortalPageAddress("https://p", 10, "t", "a"));
  // The order of the query's parameters differs between pages, so whole addresses are compared; in
  // the next one "t/=" becomes t%2F%3D and the space in "a b" becomes a plus.
  EXPECT_EQ(*PortalPageAddress("https://p", 2, "t", "a"), "https://p/#/Cheliu/Statistics?platform=pc&token=t&username=a&mhead=0");
  EXPECT_EQ(*PortalPageAddress("https://p", 9, "t/=", "a b"),
            "https://p/#/Customer/StoreRecord?token=t%2F%3D&username=a+b&platform=pc&mhead=0");
}

TEST(EvhostPortalTest, TheHostKeyIsFoundWhateverItsCaseButNotAsTheLastArgument) {
  const char* upper[] = {"evhost", "-H", "1234"};
  EXPECT_EQ(GetCommandLineValue(3, upper, "-h"), "1234");
  // With the key given twice, the first value, 77, is taken.
  const char* spaced[] = {"evhost", "x", "-h", "77", "-h", "88"};
  EXPECT_EQ(GetCommandLineValue(6, spaced, "-h"), "77");
  const char* last[] = {"evhost", "1234", "-h"};
  EXPECT_EQ(GetCommandLineValue(3, last, "-h"), "");
  const char* alone[] = {"evhost"};
  EXPECT_EQ(GetCommandLineValue(1, alone, "-h"), "");
}

}  // namespace
