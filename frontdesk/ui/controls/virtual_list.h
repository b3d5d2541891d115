#pragma once
// An owner-data list: a small fixed pool of row controls re-bound to a
// window onto a data set of any size, while the vertical scroll bar covers
// the whole data set as if every entry had a row. Scrolling, resizing and
// refreshing never create or destroy row controls; a scroll that keeps the
// first shown entry does not re-bind.
//
// The data comes from a VirtualListInterface, which the list does not own;
// the source must outlive the list or be reset to null first. GUI thread.
#include <vexor/directui/list.h>

#include <vector>

class VirtualListInterface {
 public:
  virtual ~VirtualListInterface() = default;
  // A new row control; the list owns it once added.
  virtual DirectUICore::CControlUI* CreateElement() = 0;
  // Binds rows[i] to entry firstIndex + i and hides the rows past the last
  // entry.
  virtual void FillElements(const std::vector<DirectUICore::CControlUI*>& rows, int firstIndex) = 0;
  // The number of entries (virtual rows).
  virtual int GetCount() = 0;
};

class CVirtualListUI;

// The body that places the pooled rows at the pixel position of the
// entries they show.
class VirtualLayout : public DirectUICore::CListBodyUI {
 public:
  explicit VirtualLayout(CVirtualListUI* owner);
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetScrollPos(SIZE pos) override;
  // Places the rows inside `rect`; returns (width needed, height of every
  // virtual row).
  SIZE ArrangeRows(RECT rect);

 private:
  CVirtualListUI* virtualOwner_;
};

class CVirtualListUI : public DirectUICore::CListUI {
 public:
  CVirtualListUI();
  ~CVirtualListUI() override;

  void SetDataSource(VirtualListInterface* source) { source_ = source; }
  // Scaled by the DPI manager; the spacing of 2 is not.
  void SetItemHeight(int height);
  // Creates `count` row controls (more on a second call).
  void SetItemCount(int count);
  // Re-binds the rows after the data changed: `toTop` shows entry 0 first,
  // else the scroll position stays.
  void Refresh(bool toTop);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetScrollPos(SIZE pos) override;
  // "coveredright": the pixels at the list's right edge that a control
  // floating over it covers (a panel's collapse tab); the rows keep clear
  // of them, the scroll bar lies there as before.
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

  int ItemHeight() const { return itemHeight_; }
  int ItemSpacing() const { return itemSpacing_; }
  int TopIndex() const { return topIndex_; }
  int RowCount() const { return rowCount_; }
  // Height of every virtual row with the gaps between them.
  int ContentHeight() const;

 protected:
  int DataCount() const;

 private:
  friend class VirtualLayout;
  void RebindRows(bool force);
  bool IsTopIndexChanged() const;

  VirtualListInterface* source_ = nullptr;
  int itemHeight_ = 0;
  int itemSpacing_ = 2;
  int topIndex_ = 0;
  int rowCount_ = 0;
  int lastScrollPos_ = 0;
  int coveredRight_ = 0;
  bool layoutDirty_ = false;
  VirtualLayout* layout_ = nullptr;
};
