#include "realapp_tree.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace realapp {

namespace {

constexpr char kTreeChainGroup[] = "Demo Fresh Markets";
constexpr int kTreeListWaitMs = 30000;
constexpr int kTreeRowsWaitMs = 10000;

bool TreeStepFailed(const std::string& step, std::string* problem) {
  if (problem) *problem = step;
  return false;
}

}  // namespace

bool OpenDemoStore(Session& session, const char* region, const char* city, const char* store, std::string* problem) {
  // The chain's group shows twice at the top (the tree's root row and the
  // group itself) once the device list has loaded: the second row opens
  // the regions.
  if (!session.probe().FindText(region)) {
    std::optional<Control> group;
    const bool listed = WaitUntil(
        [&] {
          for (const Control& control : session.probe().Controls("CMainWnd")) {
            if (control.visible && control.text.rfind(kTreeChainGroup, 0) == 0) group = control;
          }
          return group.has_value();
        },
        kTreeListWaitMs);
    if (!listed) return TreeStepFailed("the chain's group in the device tree", problem);
    session.screen().Click(group->rect.CentreX(), group->rect.CentreY());
  }
  const std::pair<const char*, const char*> steps[] = {{region, city}, {city, store}};
  for (const auto& [group, below] : steps) {
    if (!session.ClickText(group)) return TreeStepFailed(group, problem);
    if (!WaitUntil([&] { return session.probe().FindText(below).has_value(); }, kTreeRowsWaitMs))
      return TreeStepFailed(std::string("the rows below ") + group, problem);
  }
  if (!session.DoubleClickText(store)) return TreeStepFailed("the store's row", problem);
  return true;
}

bool OpenDemoCamera(Session& session, const char* region, const char* city, const char* store, const char* channel,
                    std::string* problem) {
  if (!OpenDemoStore(session, region, city, store, problem)) return false;
  if (!session.DoubleClickText(channel)) return TreeStepFailed("the store's channels open below it", problem);
  return true;
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

}  // namespace realapp
