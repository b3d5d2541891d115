// The page a URL-protocol start asks for: once the stores are known the
// login flow posts the pending page to the main window, which opens it in
// the app centre (an inspection list with the inspection named) and clears
// the request; a page that is not the pending one opens nothing.
#include <vexor/win32/windows.h>

#include <utility>
#include <vector>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "tests/main_wnd_fixture.h"

namespace {

using FrontdeskOpenAppPage = MainWndFixture;

void Pend(const KefuPageRequest& request) {
  AppContext* context = GetAppContext();
  context->nKefuPage = request.page;
  context->nKefuSubPage = request.subpage;
  context->nKefuItem = request.item;
  context->nKefuParam = request.param;
}

TEST_F(FrontdeskOpenAppPage, TheStartsPageOpensInTheAppCentreOnceTheStoresAreKnown) {
  Open();
  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  hub().login().kefuMode = 2;
  Pend({4, 402, 4022, 7});
  hub().qzsdk().examQueries.clear();
  Send(WM_UI_DEVICE_LIST_READY);
  EXPECT_EQ(GetAppContext()->nCurTab, 4) << "the app centre";
  EXPECT_EQ(GetAppContext()->nKefuPage, 0) << "the request is taken";
  EXPECT_EQ(hub().qzsdk().examQueries, (std::vector<std::pair<int, int>>{{7, 1}})) << "the finished inspection 7";

  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  Send(WM_UI_OPEN_APP_PAGE, 4);
  EXPECT_EQ(GetAppContext()->nCurTab, 1) << "nothing pending: nothing opens";
  Pend({4, 402, 4022, 7});
  Send(WM_UI_OPEN_APP_PAGE, 3);
  EXPECT_EQ(GetAppContext()->nCurTab, 1) << "another page than the pending one";
  EXPECT_EQ(GetAppContext()->nKefuPage, 4);
}

}  // namespace
