/*
 * Shows one picture in its tile, from a local file or through the shared download queue.
 * ShowPicture converts paths and addresses to bounded UTF-8, then sets the local file or calls
 * FetchInto. ResetTile leaves the queue before emptying the tile for reuse.
 */
#include "inspection/check_list/check_pic_tile.h"

#include <vexor/base/text.h>

#include <cwctype>

namespace inspection {

namespace {

bool CheckTileNameIs(LPCWSTR a, LPCWSTR b) {
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
  }
  return *a == *b;
}

constexpr size_t kTilePathBytes = 259;

// UTF-8 of a path or address, cut to the tile's field at a character
// boundary.
std::string TileText(const std::wstring& text) {
  std::string bytes = vexbase::WideToUtf8(text);
  if (bytes.size() > kTilePathBytes) {
    // Steps back over continuation bytes so no character is split: if one occupies bytes 258 to
    // 260, the cut moves from 259 to 258.
    size_t cut = kTilePathBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.resize(cut);
  }
  return bytes;
}

}  // namespace

std::wstring CCheckPicTileUI::ShowPicture(const ExamItemPicture& picture) {
  if (!picture.localPath.empty()) SetLocalFile(TileText(picture.localPath));
  if (!picture.url.empty()) {
    if (!picture.localPath.empty()) {
      SetUrl(TileText(picture.url));
    } else {
      FetchInto(TileText(picture.savePath), TileText(picture.url));
    }
  }
  std::wstring video;
  // A video path already in the record wins over the address.
  if (!picture.videoPath.empty()) {
    video = picture.videoPath;
  } else if (IsVideoAddress(TileText(picture.url))) {
    video = picture.url;
  }
  SetShownFile(video);
  return video;
}

LPCWSTR CCheckPicTileUI::GetClass() const { return L"CheckPicTileUI"; }

void* CCheckPicTileUI::GetInterface(LPCWSTR name) {
  return CheckTileNameIs(name, L"CheckPicTile") ? this : CShowPicUI::GetInterface(name);
}

void CCheckPicTileUI::ResetTile() {
  PicLoadQueue::Get().RemoveOwner(Ticket());
  Reset();
  SetUserData(L"");
  SetTag(0);
  SetTagAt(1, 0);
  ownerId_ = 0;
  pictureKind_ = 0;
  channel_ = 0;
  takenAt_ = 0;
  holdsPicture_ = false;
}

void CCheckPicTileUI::FetchInto(const std::string& fileName, const std::string& url) {
  // Must come before QueueDownload, which takes no arguments and relies on what is set here.
  SetPicture(fileName.c_str(), url.c_str());
  QueueDownload();
}

bool CCheckPicTileUI::IsBeingLoaded() const { return PicLoadQueue::Get().IsLoading(Ticket()); }

}  // namespace inspection
