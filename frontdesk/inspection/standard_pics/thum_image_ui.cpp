/*
 * Painting drives the downloads: a tile whose local file is missing hands it to the viewer's
 * loader, and one whose file exists shows it.
 */
#include "inspection/standard_pics/thum_image_ui.h"

#include <vexor/base/text.h>

#include "inspection/standard_pics/standard_pic_loader.h"

namespace inspection {

int ThumImageUI::Failures() const { return loader_ ? loader_->Failures(Ticket()) : 0; }

void ThumImageUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  const std::string local = GetLocalPath();
  if (!local.empty() && !LocalFileExists()) {
    // Put would reset a pending task to undone, so repeated paints ask IsLoading first.
    if (loader_ && !loader_->IsLoading(Ticket())) loader_->Put(Ticket(), GetUrl(), local);
  } else if (!local.empty()) {
    SetBkImage(vexbase::Utf8ToWide(local));
  }
  // Painted as a container: the shared loader never sees these tiles.
  DirectUICore::CVerticalLayoutUI::DoPaint(dc, paint);
}

}  // namespace inspection
