#include "realapp_tree.h"

#include <utility>

namespace realapp {

namespace {

constexpr int kTreeListWaitMs = 30000;
constexpr int kTreeRowsWaitMs = 10000;

bool TreeStepFailed(const std::string& step, std::string* problem) {
  if (problem) *problem = step;
  return false;
}

}  // namespace

bool OpenDemoCamera(Session& session, const char* region, const char* city, const char* store, const char* channel,
                    std::string* problem) {
  // The chain's group shows twice at the top (the tree's root row and the
  // group itself) once the device list has loaded: the second row opens
  // the regions.
  if (!session.probe().FindText(region) && !session.OpenChainGroup(kTreeListWaitMs)) {
    return TreeStepFailed("the chain's group in the device tree", problem);
  }
  const std::pair<const char*, const char*> steps[] = {{region, city}, {city, store}};
  for (const auto& [group, below] : steps) {
    if (!session.ClickText(group)) return TreeStepFailed(group, problem);
    if (!WaitUntil([&] { return session.probe().FindText(below).has_value(); }, kTreeRowsWaitMs))
      return TreeStepFailed(std::string("the rows below ") + group, problem);
  }
  if (!session.DoubleClickText(store)) return TreeStepFailed("the store's row", problem);
  if (!session.DoubleClickText(channel)) return TreeStepFailed("the store's channels open below it", problem);
  return true;
}

}  // namespace realapp
