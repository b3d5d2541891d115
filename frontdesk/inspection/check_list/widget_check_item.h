#pragma once
// The check list of an online store inspection (layout class "CheckList"):
// groups of check items, each group closed by a row with its result. The
// list keeps no scores of its own: every value lives in the row controls
// and their tags, and every scoring, filtering or collecting operation
// reads the rows again.
//
// Rows: a group row (level 0, node text = the group key), its item rows
// (level 1, node text = the item key) and its closing row (node text
// kEndRowText). Every row element's tag is its Node. Item rows are known
// by their row id (rowsByIndex): the row's number in this fill and the
// fill's generation, so an id kept from before a refill finds no row.
//
// GUI thread only; the picture tiles' downloads run on the shared picture
// loader, which the list detaches the tiles from before they go.
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/list_define_base.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "inspection/check_list/check_records.h"
#include "inspection/records/exam_result_records.h"

namespace inspection {

class CWidgetCheckItem : public DirectUICore::CUIListDefineBase, public DirectUICore::IDialogBuilderCallback {
 public:
  using Node = DirectUICore::Node;
  using CControlUI = DirectUICore::CControlUI;

  static constexpr const wchar_t* kEndRowText = L"#ItemEndFlag#";
  static constexpr UINT kRevealTimerId = 5353;
  static constexpr UINT kRevealPeriodMs = 100;
  static constexpr int kPictureSlots = 6;
  static constexpr DWORD kChosenColour = 0xFFFFFFFF;
  static constexpr DWORD kUnchosenColour = 0xFFFF860D;
  // Row ids: the row's number in its fill in the low bits, the fill's
  // generation above.
  static constexpr int kRowIdGenerationShift = 16;

  explicit CWidgetCheckItem(DirectUICore::CPaintManagerUI* manager);
  ~CWidgetCheckItem() override;
  LPCWSTR GetClass() const override;

  CControlUI* CreateControl(LPCWSTR className) override;

  // --- building (widget_check_item.cpp, check_item_rows.cpp)
  void SetCheckKind(int kind) { checkKind = kind; }
  int GetCheckKind() const { return checkKind; }
  void RemoveAllRows();
  Node* AddGroupItem(const ExamGroupInfo& group, int collapsed);
  Node* AddCheckItem(Node* group, const ExamItemInfo& item, bool hidden, bool picturesEditable, bool editable);
  Node* AddEndItem(Node* group, bool hidden);
  Node* AddGroupItemMultiple(const ExamGroupInfo& group, int collapsed);
  Node* AddCheckItemMultiple(const ExamItemInfo& item, bool hidden, Node* group, bool picturesEditable, bool editable);
  Node* AddEndItemMultiple(bool hidden, Node* group, bool* hasScoreRows, bool* hasPassFailRows);

  // --- scoring (check_scoring.cpp)
  void SumGroupScores(Node* group, float* score, float* total);
  void CountGroupPassFail(Node* group, int* eligible, int* valid);
  int RefreshGroupScore(int rowId);
  int RefreshGroupPassCount(int rowId);
  float GetCheckScore();
  float GetCheckTotal();
  int CountValidRows();
  int CountEligibleRows();
  bool IsCheckComplete(int kind);
  void SumScores(float* score, float* total, int* eligible, int* valid, unsigned* redLineFlags, bool* hasScoreRows,
                 bool* hasPassFailRows, Node* node);
  void GetMixedCheckScores(float* score, float* total, int* eligible, int* valid);
  void FillEndItemMultiple(Node* group, CControlUI* endRow, bool* hasScoreRows, bool* hasPassFailRows);
  int RefreshEndItemMultiple(int rowId);
  int CountEligibleMixedRows();
  int CountValidMixedRows();

  // --- item results and bulk changes (check_results.cpp)
  void OnEligibleClicked(int rowId);
  void OnIneligibleClicked(int rowId);
  void OnInvalidClicked(int rowId);
  int SetItemResult(int itemId, float score, int kind);
  void MarkRowChecked(int rowId);
  void SetRowScoreEnabled(int rowId, bool enabled);
  void ClearResults(int kind);
  void MarkAllFull(int kind);
  void MarkAllLowest(int kind);

  // --- lost points, filters and completeness (check_filters.cpp)
  int IsRowDeducted(Node* row);
  bool IsComplete(Node* node, int pictureRule);
  int FindDeductedRows(std::map<CControlUI*, bool>& fine, bool* firstFlag, bool* secondFlag, Node** firstRow,
                       Node* node);
  void ApplyGroupExpand(int groupId, bool onlyDeducted);
  void ApplyGroupExpandWithEvidence(int groupId);
  void ExpandFirstGroupOnly();
  void ShowOnlyDeducted(bool* anyShown);
  void ShowOnlyDeductedWithEvidence(bool* anyShown);

  // --- pictures of item rows (check_row_pictures.cpp)
  void SetRowPictures(Node* row, const std::vector<ExamItemPicture>& pictures);
  void RemoveRowPicture(int rowId, int position);
  void RefreshRowPictures(Node* row, const std::vector<ExamItemPicture>& pictures);
  Node* FindRowByIndex(int rowId) const;
  Node* FindItemRow(const std::wstring& groupKey, const std::wstring& itemKey, int groupId);
  bool IsKnownRow(const Node* row) const;
  const std::vector<ExamItemPicture>* RowPictures(const Node* row) const;

  // --- navigation and picture readiness (check_navigation.cpp)
  void RevealRow(Node* item);
  void ScrollToPendingRow();
  CControlUI* PendingScrollRow() const { return pendingScrollRow; }
  bool ArePicturesDownloaded();
  bool ArePicturesReady();
  bool HasFailedItemWithEvidence(Node* node);
  void DetachPictureTiles();

  // --- result records (check_result_builder.cpp): groups, items, pictures,
  // videos and counters of the check; kind 3 decides per row, a negative
  // kind builds nothing and answers false.
  bool BuildExamResult(StoreExamRecord& record, ExamResultDetail& detail, int kind);
  bool BuildMixedCheckRecords(StoreExamRecord& record, ExamResultDetail& detail, int kind);

  // --- store events and appointees of item rows (check_event_appointees.cpp).
  // Row index: the tag of BtnCreateEvent / BtnIgnoreItem; item id: the tag
  // of BtnSelect / BtnSelect2. A store id of -1 means the current store.
  void SetCurrentStoreId(int storeId) { currentStoreId_ = storeId; }
  void OnCreateEventChanged(int rowIndex, int storeId);
  void OnIgnoreItemChanged(int rowIndex, bool eventsAllowed);
  void SetAppointee(int itemId, const std::wstring& names, const std::wstring& ids);
  void SetSecondAppointee(int itemId, const std::wstring& names, const std::wstring& ids);
  int CountBatchChecked();
  void GetBatchChecked(std::vector<int>& itemIds);
  bool IsAllAssigned();
  void EnableCreateEventButtons();

  // The row id the next item row gets.
  int NextRowId() const { return MakeRowId(nextRowIndex); }
  // Item rows in list order (closing rows left out).
  std::vector<Node*> ItemRows() const;
  std::vector<Node*> GroupRows() const;

 private:
  int MakeRowId(int index) const { return (generation_ << kRowIdGenerationShift) | index; }
  std::unique_ptr<Node> NewRowNode(CControlUI* row, int level, const std::wstring& text, bool folder);
  Node* InsertRow(std::unique_ptr<Node> node, Node* parent);
  Node* AddGroupRow(const ExamGroupInfo& group, int collapsed, bool mixed);
  Node* AddItemRow(Node* group, const ExamItemInfo& item, bool hidden, bool picturesEditable, bool editable,
                   bool mixed);
  bool SetUpEventArea(Node* row, const ExamItemInfo& item);
  void SetUpChoices(Node* row, const ExamItemInfo& item, int rowId, bool editable);
  void SetUpScoreBox(Node* row, const ExamItemInfo& item, int rowId, bool editable, bool tabooRange);
  void SetUpPictures(Node* row, std::vector<ExamItemPicture>& pictures, int ownerId, int rowId, bool editable);
  void FillClassicEnd(Node* group, CControlUI* endRow, bool scored);
  Node* GroupOfRow(int rowId) const;
  Node* EndRowOf(Node* group) const;
  void RefreshAfterChange(Node* row, int kind);
  int RowIdOf(const Node* row) const;
  Node* FindRowByChoiceTag(const wchar_t* name, int rowId) const;
  Node* FindGroupById(int groupId) const;
  bool IsShownAsDeducted(Node* row, bool needEvidence);
  void FilterDeducted(bool* anyShown, bool needEvidence);
  bool RowHasEvidence(Node* row) const;
  bool BuildResultRecords(StoreExamRecord& record, ExamResultDetail& detail, int kind, bool mixed);
  Node* FindRowByControlTag(const wchar_t* name, uint64_t tag) const;
  void SetDefaultAppointees(Node* row, int storeId);

  DirectUICore::CDialogBuilder itemBuilder_;
  DirectUICore::CDialogBuilder groupBuilder_;
  DirectUICore::CDialogBuilder endBuilder_;
  DirectUICore::CDialogBuilder mixedEndBuilder_;
  std::map<int, Node*> rowsByIndex;
  std::map<Node*, std::vector<ExamItemPicture>> picturesByNode;
  int checkKind = 0;
  int nextRowIndex = 0;
  CControlUI* pendingScrollRow = nullptr;
  int generation_ = 0;
  DirectUICore::CPaintManagerUI* ownerManager_ = nullptr;
  int currentStoreId_ = -1;
};

}  // namespace inspection
