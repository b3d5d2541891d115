// The window-test base itself: what one test leaves never reaches the next.
#include <cstdio>

#include "testkit/fake_fixture.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

using FrontdeskUiFixtureTest = FrontdeskUiTest;

// A loader a test started (any page's picture tile starts it when painted)
// would otherwise download the next test's pictures on its own thread,
// through the next test's business layer.
TEST_F(FrontdeskUiFixtureTest, TheTeardownEndsThePictureLoaderAndForgetsItsTasks) {
  PicLoadQueue& queue = PicLoadQueue::Get();
  queue.SetDownloader([](const char*, const char*) { return 0; });
  queue.StartLoader();
  PicLoadTask task;
  std::snprintf(task.url, sizeof(task.url), "%s", "https://pics/left.jpg");
  std::snprintf(task.localPath, sizeof(task.localPath), "%sleft.jpg", DataFolder().c_str());
  task.owner = 7;
  queue.Put(task);
  ASSERT_TRUE(queue.LoaderRunning());

  FrontdeskUiTest::TearDown();
  EXPECT_FALSE(queue.LoaderRunning());
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Failures(task.localPath), 0);
  FrontdeskUiTest::SetUp();
}

}  // namespace
