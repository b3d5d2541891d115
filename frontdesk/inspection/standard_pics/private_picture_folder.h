#pragma once
// A viewer's own folder for downloaded pictures: made at open inside a
// parent folder of the user's (made 0700 when missing; refused when it is
// a link or someone else's) under a name unique to the viewer, readable by
// the user only (mode 0700). Files in it are created exclusively and never
// through a link. The folder and its files go when the object goes.
#include <string>

namespace inspection {

class PrivatePictureFolder {
 public:
  explicit PrivatePictureFolder(const std::string& parent);
  ~PrivatePictureFolder();
  PrivatePictureFolder(const PrivatePictureFolder&) = delete;
  PrivatePictureFolder& operator=(const PrivatePictureFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& Path() const { return path_; }
  // The path of the index-th picture in the folder.
  std::string PicturePath(int index) const;
  // Creates `path` (inside the folder) anew; false when anything, even a
  // link, is already there.
  static bool CreateExclusive(const std::string& path, const std::string& bytes);

 private:
  std::string path_;
};

}  // namespace inspection
