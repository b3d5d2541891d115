#include "standins/replay_cell_windows.h"

#include <apigate/face_list_api.h>
#include <vexor/base/text.h>

#include "standins/standin_log.h"

#include <array>
#include <vector>

namespace {
std::vector<std::array<int, 3>>& KeliuAreaChannels() {
  static std::vector<std::array<int, 3>> channels;
  return channels;
}
}  // namespace

void ReplayFloatingWindow::Show(bool on) {
  if (shown == on) return;
  shown = on;
  standins::Record(std::string(name) + (on ? ".Show" : ".Hide"));
}

void ReplayHotAreaDialog::SaveAreaPicture(const SdkHotPicInfo& heat) {
  pictureUrl = vexbase::FieldText(heat.url, sizeof(heat.url));
  standins::Record(std::string(name) + ".SaveAreaPicture " + vexbase::FieldText(heat.sn, sizeof(heat.sn)) + " " +
                   pictureUrl);
}

void ReplayHotAreaDialog::Redraw() {
  ++redraws;
  standins::Record(std::string(name) + ".Redraw");
}

namespace standins {

bool KeliuHasAreas(int storeId, int deviceAutoId, int channelId) {
  for (const std::array<int, 3>& channel : KeliuAreaChannels()) {
    if (channel == std::array<int, 3>{storeId, deviceAutoId, channelId}) return true;
  }
  return false;
}

void SetKeliuAreaChannel(int storeId, int deviceAutoId, int channelId) {
  KeliuAreaChannels().push_back({storeId, deviceAutoId, channelId});
}

void ClearKeliuAreaChannels() { KeliuAreaChannels().clear(); }


}  // namespace standins
