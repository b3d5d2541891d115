// A receipt's pair rows in the paint manager of the window that shows
// them: the left label keeps its 100 pixels for a short text and takes the
// width of a longer one, in the face the layouts are measured with.
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/font.h>
#include <vexor/gfx/text_format.h>

#include <memory>
#include <string>

#include "testkit/fake_fixture.h"
#include "video/overlays/cash_container_info_imp.h"

namespace {

class FrontdeskReceiptLabelWidth : public FrontdeskUiTest {};

TEST_F(FrontdeskReceiptLabelWidth, APairRowsLeftLabelTakesTheWidthOfItsText) {
  ASSERT_TRUE(vexgfx::UseLayoutFont());
  DirectUICore::CPaintManagerUI manager;
  const vexgfx::Font font{"微软雅黑", 12};
  manager.SetDefaultFont(font);
  // The rows are built into a list of the window's, as the dialogs build
  // them, so they measure with its fonts.
  auto list = std::make_unique<DirectUICore::CVerticalLayoutUI>();
  list->SetManager(&manager, nullptr, false);
  DirectUICore::CDialogBuilder builder;
  CashContainerInfoImp receipt;
  struct Case {
    const wchar_t* label;
    bool wider;
  };
  for (const Case& c : {Case{L"Member:", false}, Case{L"Coupon information:", true}, Case{L"original ticket number:", true}}) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.label));
    auto* row = dynamic_cast<CashContainerInfoImp::Row*>(
        builder.Create(CashContainerInfoImp::kDialogRowLayout, nullptr, &manager, list.get()));
    ASSERT_NE(row, nullptr);
    receipt.SetPairRow(row, c.label, L"12", L"Total:", L"5", 0);
    auto* left = dynamic_cast<DirectUICore::CLabelUI*>(row->FindSubControl(L"KeyOne"));
    ASSERT_NE(left, nullptr);
    const int textWidth =
        vexgfx::MeasureText(vexbase::WideToUtf8(c.label), vexgfx::Rect{0, 0, 9999, 999},
                            vexgfx::DT_SINGLELINE | vexgfx::DT_NOPREFIX, font)
            .Width();
    EXPECT_EQ(textWidth > 100, c.wider) << textWidth;
    EXPECT_EQ(left->GetFixedWidth(), c.wider ? textWidth + 2 : 100);
  }
}

}  // namespace
