#pragma once
// The tag dialogs of the face shop and of the plate page. CFaceTagDlg edits
// the tags of one subject: a store customer (face mode: OK sends the tags
// and closes) or a plate record (plate mode: company tags are added and
// deleted in the service at once, OK waits for the binding). The subject's
// tags sit on top, led by the add entry; the company's tags below. Tag
// buttons take the width of their measured text. CFaceAddTagDlg asks for
// one new tag name. Both are modal and live for one run; results 1 (sent
// or bound) and 2 (cancelled). GUI thread only.
#include <apigate/car_license_api.h>
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

class CFaceAddTagDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_ADD_FACE_TAG.xml";
  // `entry` receives the typed name on OK.
  explicit CFaceAddTagDlg(SdkFaceTagItem* entry);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFaceAddTagDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnAddTagOk(DirectUICore::TNotifyUI&);
  void OnTagEditFocus(DirectUICore::TNotifyUI&);
  void OnTagEditBlur(DirectUICore::TNotifyUI&);
  void OnTagEditChanged(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CFaceAddTagDlg)

 private:
  SdkFaceTagItem* entry_;
  DirectUICore::CControlUI* edit_ = nullptr;
  DirectUICore::CControlUI* ok_ = nullptr;
};

class CFaceTagDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_FACE_TAG.xml";
  static constexpr int kRowWidth = 440;
  static constexpr int kButtonGap = 10;

  CFaceTagDlg();
  ~CFaceTagDlg() override;

  // Face mode: the customer and its tags; the company tags from the
  // business layer's cache.
  void SetFaceTags(const SdkFaceUserDetailInfo& detail, const std::vector<SdkFaceTagItem>& tags);
  // Plate mode: the record, the caller's tags-changed flag (set to 1 after
  // each company tag the service added or deleted) and the record's bound
  // tags and the company's plate tags from the cache.
  void SetPlateRecord(const SdkCheliuRecordInfo& record, int* tagsChanged);
  void SetPlateTags();

  const std::vector<SdkFaceTagItem>& SubjectTags() const { return subject_; }
  const std::vector<SdkFaceTagItem>& CompanyTags() const { return company_; }
  // The tag ids after the add entry as "12,40,7".
  std::string SubjectTagIds() const;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFaceTagDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnTagOk(DirectUICore::TNotifyUI&);
  void OnCompanyTagClick(DirectUICore::TNotifyUI& msg);
  void OnAddTagClick(DirectUICore::TNotifyUI&);
  void OnSubjectTagDelete(DirectUICore::TNotifyUI&);
  void OnCompanyTagDelete(DirectUICore::TNotifyUI&);
  void OnSubjectTagEnter(DirectUICore::TNotifyUI& msg);
  void OnSubjectTagLeave(DirectUICore::TNotifyUI& msg);
  void OnCompanyTagEnter(DirectUICore::TNotifyUI& msg);
  void OnCompanyTagLeave(DirectUICore::TNotifyUI& msg);
  LRESULT OnPlateTagDeleted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlateTagAdded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlateTagBound(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CFaceTagDlg)

 private:
  struct TagArea {
    DirectUICore::CControlUI* box = nullptr;
    int usedWidth = 0;
  };
  void ResetSubject();
  void BuildCompanyArea();
  void BuildSubjectArea();
  void AddButton(TagArea& area, DirectUICore::CControlUI* button);
  DirectUICore::CControlUI* NewTagButton(const std::wstring& text, DWORD textColor);
  void AddSubjectButton(size_t index);
  void AddSubjectTag(const std::string& name);
  void ReloadPlateCompanyTags();
  void PlaceBadge(DirectUICore::CControlUI* badge, DirectUICore::CControlUI* over, uint64_t tag);
  void LeaveBadge(DirectUICore::CControlUI* badge);

  int mode_ = 0;  // 0 face, 1 plate
  std::string userId_;
  SdkCheliuRecordInfo record_{};
  int* tagsChanged_ = nullptr;
  std::vector<SdkFaceTagItem> subject_;
  std::vector<SdkFaceTagItem> company_;
  SdkFaceTagItem added_{};
  TagArea companyArea_;
  TagArea subjectArea_;
  DirectUICore::CControlUI* userDel_ = nullptr;
  DirectUICore::CControlUI* allDel_ = nullptr;
};
