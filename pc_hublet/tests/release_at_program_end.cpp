// A hublet test program ends as the client does: FreeHublet releases the
// lower libraries, so no web-API worker still runs a request (and writes to
// the day log) while the process's static objects are destroyed.
#include <gtest/gtest.h>

#include "hub/hublet_manager.h"
#include "hublet/hublet.h"

namespace {

class ReleaseAtProgramEnd final : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramEnd(const testing::UnitTest&) override {
    if (ExistingMainManager() != nullptr) FreeHublet();
  }
};

const bool kReleaseAtEndRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ReleaseAtProgramEnd);
  return true;
}();

}  // namespace
