#pragma once
// Message pictures: where their files go and how they are fetched. A
// picture's file always lands in the signed-in user's "image/" folder under
// a name made into one safe path component; a path from outside that
// leaves the user folder keeps only its last component there.
#include <apigate/message_records.h>

#include <string>

namespace mainpictures {

// The user folder's picture folder, ending with '/'.
std::string PictureFolder();
// Fills the entry's local folder and file name (made safe).
void PlacePicture(SdkMsgImageInfo* picture, const std::string& name);
// The path a download of `localPath` writes to.
std::string SafePicturePath(const std::string& localPath);

// Fetches `url` into `path` (created anew) over http or https with the
// system's transport policy; a body that does not look like a JPEG is kept
// and only logged. False on any transport or file failure.
bool FetchPicture(const std::string& url, const std::string& path);

}  // namespace mainpictures
