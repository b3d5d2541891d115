#pragma once
// The presets the player module has been told of, per channel, with the
// watch positions and the service's preset names. GUI thread only: every
// reader and writer is a slot or an answer handler of the player module.
#include <string>
#include <vector>

#include "hublet/preset_records.h"

class PresetCache {
 public:
  const DevDotList* FindDotList(int deviceAutoId, int channelIndex) const;
  // Appends the answer's preset to its channel's list (made when absent).
  void MergeDotItem(const SdkDevDotInfo& item);
  // False when the channel has no list or the index is outside it.
  bool RenameDotItem(int deviceAutoId, int channelIndex, int index, const std::string& name);
  bool SetDotFlag(int deviceAutoId, int channelIndex, int index, int32_t setFlag);
  // The key and copies of the presets whose set flag is 1.
  bool GetValidDots(int deviceAutoId, int channelIndex, DevDotList* out) const;
  // `index` counts the valid presets only.
  bool GetValidDotAt(int deviceAutoId, int channelIndex, int index, DevDot* out) const;
  // The preset at a position of the channel's list, set or not.
  const DevDot* DotAt(int deviceAutoId, int channelIndex, int index) const;

  const DevDotWatcher* FindWatcher(int deviceAutoId, int channelIndex) const;
  // The channel's watcher takes the values; appended when absent.
  void SetWatcher(const DevDotWatcher& watcher);
  // Appended unless the channel has one.
  void AddWatcherIfAbsent(const DevDotWatcher& watcher);
  // The channel's watcher on that preset gets preset 0; false when none.
  bool ClearWatcher(int deviceAutoId, int channelIndex, int presetId);

  // Appended unless a name with the same text is held.
  void AddDotName(const DevDotName& name);
  bool HasDotNames() const { return !dotNames_.empty(); }
  const std::vector<DevDotName>& DotNames() const { return dotNames_; }

  // Forgets the presets, the watchers and the names.
  void Clear();

 private:
  DevDotList* FindList(int deviceAutoId, int channelIndex);
  DevDotWatcher* FindWatcherOf(int deviceAutoId, int channelIndex);

  std::vector<DevDotName> dotNames_;
  std::vector<DevDotList> dotLists_;
  std::vector<DevDotWatcher> dotWatchers_;
};
