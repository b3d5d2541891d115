#pragma once
// The picture tile of a check row (ExamPic1 to ExamPic6): the large-picture
// tile (a store-duty picture tile) with what the check list keeps on it, the owner id and the
// picture kind of the shown picture and whether the slot holds one.
// Layout element `KeepPic` inside the check rows. GUI thread only.
#include <cstdint>
#include <string>

#include "inspection/check_list/check_records.h"
#include "ui/pictures/show_pic_ui.h"

namespace inspection {

class CCheckPicTileUI : public CShowPicUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  // Empties the address, the paths and the kept values.
  void ResetTile();
  // Fetches `url` into the picture folder under `fileName` (made one safe
  // path component there); a copy already there is shown at once.
  void FetchInto(const std::string& fileName, const std::string& url);

  // Shows the picture: its local file, else its address fetched into
  // the picture folder under its cache name (an address beside a local file is only
  // kept). The tile's video path becomes the picture's, else the address
  // when it names a video; returns that path (empty for a picture).
  std::wstring ShowPicture(const ExamItemPicture& picture);

  void SetOwnerId(int id) { ownerId_ = id; }
  int GetOwnerId() const { return ownerId_; }
  void SetPictureKind(int kind) { pictureKind_ = kind; }
  int GetPictureKind() const { return pictureKind_; }
  // The snapshot's camera channel and the moment it was taken.
  void SetShot(int32_t channel, int64_t takenAt) {
    channel_ = channel;
    takenAt_ = takenAt;
  }
  int32_t GetChannel() const { return channel_; }
  int64_t GetTakenAt() const { return takenAt_; }
  void SetHoldsPicture(bool on) { holdsPicture_ = on; }
  bool HoldsPicture() const { return holdsPicture_; }
  // Whether the shared loader still has to fetch, or is fetching, the
  // tile's file (read under the queue's lock).
  bool IsBeingLoaded() const;

 private:
  int ownerId_ = 0;
  int pictureKind_ = 0;
  int32_t channel_ = 0;
  int64_t takenAt_ = 0;
  bool holdsPicture_ = false;
};

}  // namespace inspection
