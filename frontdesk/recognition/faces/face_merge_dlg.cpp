/*
 * Fills two dialogs that compare a customer's arrival snapshot with other pictures, and carries
 * out the merge the second one offers. Pictures are shown by giving a picture control an address
 * and a local file name built from the message sequence. In the merge dialog a face's place on
 * screen is also its index in the list of similar customers; clicks move that index, and OK
 * fetches the list again to turn it into a customer id.
 */
#include "recognition/faces/face_merge_dlg.h"

#include <apigate/message_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "recognition/faces/face_shop_texts.h"
#include "ui/pictures/download_pic_ui.h"

namespace {

constexpr DWORD kFaceMergeMark = 0xFFFF860D;

// Gives null when the layout lacks the control or it is of another class; ShowFaceMergePicture
// accepts that null.
CDownLoadPicUI* FaceMergePicture(const DirectUICore::CAppWindow& dialog, const wchar_t* name) {
  return dynamic_cast<CDownLoadPicUI*>(dialog.FindControl(name));
}

void ShowFaceMergePicture(CDownLoadPicUI* picture, const std::string& url, const std::string& fileName) {
  HubletCfg* config = GetConfigPtr();
  if (!picture || !config) return;
  picture->SetUrl(url);
  // Folder and name are joined with nothing between them, so the configured path must bring its
  // own trailing separator.
  picture->SetLocalFile(config->GetFacePicPath() + fileName);
}

// Asks the hublet on each call and keeps nothing; without a hublet the list is empty.
std::vector<SdkFaceUserLikeItem> FaceMergeLikes(const SdkFaceUserLikeParam& param) {
  std::vector<SdkFaceUserLikeItem> likes;
  if (HubletMain* main = GetMainPtr()) main->GetFaceUserLikeData(vexbase::FieldText(param.user_id).c_str(), &likes);
  return likes;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFaceConfirmDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnSame)
UI_ON_NOTIFY(L"click", L"btnOk", OnNotSame)
UI_ON_NOTIFY(L"click", L"btnCannel", OnSame)
UI_END_EVENT_TABLE()

CFaceConfirmDlg::CFaceConfirmDlg(const SdkFaceUserDetailInfo& detail, int sequence)
    : CAppWindow(kLayout, 255, false), detail_(detail), sequence_(sequence) {}

// Makes the layout's DownLoadPic elements real picture controls, which the cast in
// FaceMergePicture depends on; other class names get null.
DirectUICore::CControlUI* CFaceConfirmDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  return nullptr;
}

// Each picture is set only if its source exists. For sequence 812 the files are "812.jpg" and
// "812_old.jpg", so the two never overwrite each other.
void CFaceConfirmDlg::Init() {
  SdkMsgImageInfo snapshot{};
  HubletMain* main = GetMainPtr();
  if (main && main->FindMsg2(6, sequence_, &snapshot) > 0)
    ShowFaceMergePicture(FaceMergePicture(*this, L"picCurFace"), vexbase::FieldText(snapshot.url),
                         std::to_string(sequence_) + ".jpg");
  const std::string old = vexbase::FieldText(detail_.imgurl);
  if (!old.empty())
    ShowFaceMergePicture(FaceMergePicture(*this, L"picOldFace"), old, std::to_string(sequence_) + "_old.jpg");
}

UI_BEGIN_EVENT_TABLE(CFaceMergeDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnMergeClose)
UI_ON_NOTIFY(L"click", L"btnOk", OnMergeOk)
UI_ON_NOTIFY(L"click", L"btnCannel", OnNoSamePerson)
UI_ON_NOTIFY(L"click", L"picFaceUser", OnPickFace)
UI_END_EVENT_TABLE()

CFaceMergeDlg::CFaceMergeDlg(const SdkFaceUserLikeParam& param, int sequence)
    : CAppWindow(kLayout, 255, false), param_(param), sequence_(sequence) {}

DirectUICore::CControlUI* CFaceMergeDlg::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  return nullptr;
}

void CFaceMergeDlg::Init() {
  DirectUICore::CControlUI* labels[kShownFaces] = {};
  for (int n = 1; n <= kShownFaces; ++n) {
    faces_[n - 1] = FindControl(L"picFace" + std::to_wstring(n));
    labels[n - 1] = FindControl(L"lbFace" + std::to_wstring(n));
    if (faces_[n - 1]) {
      // All faces found get one name so that a single click entry in the event table serves them,
      // and the tag 1 to 5 tells them apart. The lookup by numbered name has to come first; later
      // code goes through faces_.
      faces_[n - 1]->SetName(L"picFaceUser");
      faces_[n - 1]->SetTag(static_cast<uint64_t>(n));
    }
  }
  CDownLoadPicUI* current = FaceMergePicture(*this, L"picCurFace");
  const std::string snapshot = vexbase::FieldText(param_.url);
  if (!snapshot.empty()) {
    ShowFaceMergePicture(current, snapshot, std::to_string(sequence_) + ".jpg");
  } else if (current) {
    current->SetVisible(false);
  }
  const std::vector<SdkFaceUserLikeItem> likes = FaceMergeLikes(param_);
  // Similar customers past the fifth are not shown.
  for (size_t i = 0; i < likes.size() && i < static_cast<size_t>(kShownFaces); ++i) {
    auto* picture = dynamic_cast<CDownLoadPicUI*>(faces_[i]);
    const std::string url = vexbase::FieldText(likes[i].img);
    // A customer without a picture leaves a gap instead of moving the later ones up, so position
    // and list index stay equal.
    if (url.empty()) {
      if (faces_[i]) faces_[i]->SetVisible(false);
      continue;
    }
    ShowFaceMergePicture(picture, url,
                         faceshop::PictureFileName(std::to_string(sequence_) + "_" + vexbase::FieldText(likes[i].uid), ".jpg"));
    if (faces_[i]) {
      faces_[i]->SetVisible(true);
      // Choosable while its picture is still on its way.
      faces_[i]->SetEnabled(true);
    }
    if (labels[i]) {
      labels[i]->SetText(faceshop::SimilarityText(likes[i].similarity));
      labels[i]->SetVisible(true);
    }
  }
  // The first position starts out chosen, so OK without a click takes the first similar customer.
  selected_ = 0;
  MarkFace(0, true);
}

// The border width alone shows the choice: 2 when selected, 0 when not, with the same colour set
// both times. Positions out of range or without a control are ignored.
void CFaceMergeDlg::MarkFace(int position, bool selected) {
  if (position < 0 || position >= kShownFaces || !faces_[position]) return;
  faces_[position]->SetBorderColor(kFaceMergeMark);
  faces_[position]->SetBorderSize(selected ? 2 : 0);
  faces_[position]->Invalidate();
}

void CFaceMergeDlg::OnPickFace(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  // Tags start at 1, so tag 3 is position 2, and a tag of 0 becomes -1 and is turned away below.
  const int position = static_cast<int>(msg.sender->GetTag()) - 1;
  if (position == selected_ || position < 0 || position >= kShownFaces) return;
  MarkFace(selected_, false);
  MarkFace(position, true);
  selected_ = position;
}

void CFaceMergeDlg::OnMergeOk(DirectUICore::TNotifyUI&) {
  // The list is fetched anew, so selected_ names the right customer only if the order is the one
  // Init displayed. The bounds check skips the merge when the list is empty or has become too
  // short.
  const std::vector<SdkFaceUserLikeItem> likes = FaceMergeLikes(param_);
  HubletMain* main = GetMainPtr();
  if (main && selected_ >= 0 && static_cast<size_t>(selected_) < likes.size()) {
    // Both ids go whole: customer ids run past the 15 characters an older
    // record held.
    const std::string chosen = vexbase::FieldText(likes[static_cast<size_t>(selected_)].uid);
    // The chosen similar customer goes first and the customer the dialog was opened for second;
    // swapping them would reverse their roles in the merge.
    main->MergeFaceUser(chosen.c_str(), vexbase::FieldText(param_.user_id).c_str());
  }
  // Closes with 2 even if nothing was merged, and the close button gives 2 as well, so the result
  // does not prove a merge.
  Close(2);
}
