/*
 * Holds preset lists and watchers, each found by a linear search for its device and channel pair,
 * and a separate list of preset names. Lists grow one item at a time through MergeDotItem, and the
 * other methods read or change what it stored. Two kinds of index are in use: RenameDotItem,
 * SetDotFlag and DotAt count every dot of a list, while GetValidDotAt counts only dots whose
 * setFlag is 1. Returned pointers refer to elements inside the cache, so they must not be kept
 * across Clear.
 */
#include "hublet/preset_cache.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

template <class Entry>
bool IsPresetKey(const Entry& entry, int deviceAutoId, int channelIndex) {
  return entry.deviceAutoId == deviceAutoId && entry.channelIndex == channelIndex;
}

// With three dots, 0 to 2 pass; an empty list accepts no index.
bool IsIndexOf(const DevDotList& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.dots.size();
}

}  // namespace

const DevDotList* PresetCache::FindDotList(int deviceAutoId, int channelIndex) const {
  const auto found = std::find_if(dotLists_.begin(), dotLists_.end(),
                                  [&](const DevDotList& list) { return IsPresetKey(list, deviceAutoId, channelIndex); });
  return found != dotLists_.end() ? &*found : nullptr;
}

DevDotList* PresetCache::FindList(int deviceAutoId, int channelIndex) {
  // Dropping const is sound here because this method runs on a non-const cache; both forms thus
  // share one search.
  return const_cast<DevDotList*>(std::as_const(*this).FindDotList(deviceAutoId, channelIndex));
}

void PresetCache::MergeDotItem(const SdkDevDotInfo& item) {
  DevDotList* list = FindList(item.nDeviceAutoId, item.nChannelId);
  // The first item of a channel creates its list, so no separate call has to open one.
  if (!list) {
    dotLists_.push_back(DevDotList{item.nDeviceAutoId, item.nChannelId, {}});
    list = &dotLists_.back();
  }
  // The order of arrival fixes the index by which the dot is later renamed, flagged or read.
  list->dots.push_back(DevDot{item.nNumber, item.strName, item.nStatus});
}

bool PresetCache::RenameDotItem(int deviceAutoId, int channelIndex, int index, const std::string& name) {
  DevDotList* list = FindList(deviceAutoId, channelIndex);
  if (!list || !IsIndexOf(*list, index)) return false;
  list->dots[static_cast<size_t>(index)].name = name;
  return true;
}

bool PresetCache::SetDotFlag(int deviceAutoId, int channelIndex, int index, int32_t setFlag) {
  DevDotList* list = FindList(deviceAutoId, channelIndex);
  if (!list || !IsIndexOf(*list, index)) return false;
  list->dots[static_cast<size_t>(index)].setFlag = setFlag;
  return true;
}

bool PresetCache::GetValidDots(int deviceAutoId, int channelIndex, DevDotList* out) const {
  const DevDotList* list = FindDotList(deviceAutoId, channelIndex);
  if (!list) return false;
  // A null out only asks whether the channel has a list; true is returned even when no dot in it
  // is valid.
  if (out) {
    *out = DevDotList{deviceAutoId, channelIndex, {}};
    std::copy_if(list->dots.begin(), list->dots.end(), std::back_inserter(out->dots),
                 [](const DevDot& dot) { return dot.setFlag == 1; });
  }
  return true;
}

bool PresetCache::GetValidDotAt(int deviceAutoId, int channelIndex, int index, DevDot* out) const {
  const DevDotList* list = FindDotList(deviceAutoId, channelIndex);
  if (!list || index < 0) return false;
  int valid = 0;
  for (const DevDot& dot : list->dots) {
    if (dot.setFlag != 1) continue;
    // The count rises after the comparison, so index 0 is the first valid dot. With flags 1, 0, 1
    // and index 1, the first dot compares 0, the second is skipped and the third matches.
    if (valid++ == index) {
      if (out) *out = dot;
      return true;
    }
  }
  return false;
}

const DevDot* PresetCache::DotAt(int deviceAutoId, int channelIndex, int index) const {
  const DevDotList* list = FindDotList(deviceAutoId, channelIndex);
  if (!list || !IsIndexOf(*list, index)) return nullptr;
  return &list->dots[static_cast<size_t>(index)];
}

const DevDotWatcher* PresetCache::FindWatcher(int deviceAutoId, int channelIndex) const {
  const auto found =
      std::find_if(dotWatchers_.begin(), dotWatchers_.end(),
                   [&](const DevDotWatcher& watcher) { return IsPresetKey(watcher, deviceAutoId, channelIndex); });
  return found != dotWatchers_.end() ? &*found : nullptr;
}

DevDotWatcher* PresetCache::FindWatcherOf(int deviceAutoId, int channelIndex) {
  return const_cast<DevDotWatcher*>(std::as_const(*this).FindWatcher(deviceAutoId, channelIndex));
}

void PresetCache::SetWatcher(const DevDotWatcher& watcher) {
  // Replacing the held entry whole keeps one watcher per device and channel.
  if (DevDotWatcher* held = FindWatcherOf(watcher.deviceAutoId, watcher.channelIndex)) {
    *held = watcher;
    return;
  }
  dotWatchers_.push_back(watcher);
}

void PresetCache::AddWatcherIfAbsent(const DevDotWatcher& watcher) {
  if (!FindWatcher(watcher.deviceAutoId, watcher.channelIndex)) dotWatchers_.push_back(watcher);
}

bool PresetCache::ClearWatcher(int deviceAutoId, int channelIndex, int presetId) {
  for (DevDotWatcher& watcher : dotWatchers_) {
    if (IsPresetKey(watcher, deviceAutoId, channelIndex) && watcher.watchPresetId == presetId) {
      // The entry stays with preset 0, so FindWatcher still returns it and AddWatcherIfAbsent
      // still counts the channel as present.
      watcher.watchPresetId = 0;
      return true;
    }
  }
  return false;
}

void PresetCache::AddDotName(const DevDotName& name) {
  // Names are compared by point_name alone, and the first one held wins.
  const bool held = std::any_of(dotNames_.begin(), dotNames_.end(),
                                [&](const DevDotName& kept) { return kept.point_name == name.point_name; });
  if (!held) dotNames_.push_back(name);
}

void PresetCache::Clear() {
  dotNames_.clear();
  dotLists_.clear();
  dotWatchers_.clear();
}
