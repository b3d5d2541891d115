// The event tables of the snapshot, alarm-processing, event-report and
// picture-marking dialogs walked: every notification entry their tables are to have, in
// that order, with the close entries that share one handler, chained to
// the application window's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarms/human_alarms/human_deal_dlgs.h"
#include "testkit/fake_fixture.h"
#include "video/snapshots/multi_snap_shot_dlg.h"
#include "video/snapshots/pic_mark_dlg.h"
#include "video/snapshots/report_event_dlg.h"

namespace {

using DirectUICore::UIEventEntry;
using DirectUICore::UIEventTable;

// The static tables, read without making the dialogs.
struct MultiSnapshotTable : CMultiSnapShotDlg {
  // Deriving from the dialog gives access to its static table, and since the member is static no
  // dialog object is needed. The structs below work the same way.
  static const UIEventTable* Table() { return &eventTable_; }
};
struct ReportEventTable : ReportEventDlg {
  static const UIEventTable* Table() { return &eventTable_; }
};
struct PicMarkTable : CPicMarkDlg {
  static const UIEventTable* Table() { return &eventTable_; }
};
struct OfflineProcessTable : COfflineProcessDlg {
  static const UIEventTable* Table() { return &eventTable_; }
};
struct ProcessResultTable : CProcessResultDlg {
  static const UIEventTable* Table() { return &eventTable_; }
};

struct PartEntry {
  const wchar_t* type;
  const wchar_t* control;
  // Chooses how an entry is matched. Zero means by type and control name; any other value means by
  // this message alone, and the two names are ignored.
  UINT message;
};

// Copies pointers up to the End entry, which must be there because the table carries no length.
// The pointers lead into the static table, so they stay good after the vector is gone.
std::vector<const UIEventEntry*> EntriesOf(const UIEventTable* table) {
  std::vector<const UIEventEntry*> entries;
  for (const UIEventEntry* entry = table->entries; entry->signature != DirectUICore::UISignature::End; ++entry) {
    entries.push_back(entry);
  }
  return entries;
}

// Searches from *from onwards and, on a match, moves it just past the entry found. A failed search
// leaves it where it was, so the next name is looked for from the same place.
const UIEventEntry* FindEntry(const std::vector<const UIEventEntry*>& entries, const PartEntry& wanted, size_t* from) {
  for (size_t i = *from; i < entries.size(); ++i) {
    const bool same = wanted.message ? entries[i]->message == wanted.message
                                     : entries[i]->message == 0 && std::wstring(entries[i]->type) == wanted.type &&
                                           std::wstring(entries[i]->control) == wanted.control;
    if (same) {
      *from = i + 1;
      return entries[i];
    }
  }
  return nullptr;
}

// Checks order, not completeness: entries in between are allowed. If BtnClose is found at index 2,
// BtnCancel is looked for from 3, so a table with the two swapped fails at BtnCancel.
void ExpectInOrder(const UIEventTable* table, const std::vector<PartEntry>& wanted) {
  // A bare application window is made only to ask for its table, which the dialog's table must
  // name as its direct base.
  DirectUICore::CAppWindow plain(L"<Window/>", 255, false);
  EXPECT_EQ(table->base, plain.GetMessageMap());
  const std::vector<const UIEventEntry*> entries = EntriesOf(table);
  size_t from = 0;
  for (const PartEntry& entry : wanted) {
    // The names are narrowed character by character for the failure text, which works because they
    // are plain ASCII. A missing entry does not stop the walk.
    EXPECT_NE(FindEntry(entries, entry, &from), nullptr)
        << std::string(entry.type, entry.type + std::wcslen(entry.type)) << " "
        << std::string(entry.control, entry.control + std::wcslen(entry.control)) << " " << entry.message;
  }
}

// Starts at the top of the table on each call, so the order of calls does not matter. The entry
// returned outlives the temporary vector, as it lies in the static table. Message is 0, so only
// notifications can be found this way.
const UIEventEntry* EntryFor(const UIEventTable* table, const wchar_t* type, const wchar_t* control) {
  size_t from = 0;
  return FindEntry(EntriesOf(table), PartEntry{type, control, 0}, &from);
}

TEST(FrontdeskEventTablesWalk, TheSnapshotReportAndMarkingTablesHoldTheirEntriesInOrder) {
  ExpectInOrder(MultiSnapshotTable::Table(), {{L"click", L"BtnClose", 0},
                                              {L"click", L"BtnCancel", 0},
                                              {L"click", L"BtnSave", 0},
                                              {L"click", L"BtnMark", 0},
                                              {L"timer", L"lyStatus", 0}});
  // BtnAdd occurs twice, as a click and as a timer, so the type has to be compared along with the
  // control name.
  ExpectInOrder(ReportEventTable::Table(), {{L"click", L"BtnClose", 0},
                                            {L"click", L"BtnCancel", 0},
                                            {L"click", L"BtnSave", 0},
                                            {L"click", L"BtnPre", 0},
                                            {L"click", L"BtnNext", 0},
                                            {L"click", L"BtnDelete", 0},
                                            {L"click", L"BtnAdd", 0},
                                            {L"click", L"BtnMark", 0},
                                            {L"click", L"BtnEventChoose", 0},
                                            {L"timer", L"BtnAdd", 0}});
  // The button-down entry is matched by its message, after the last of the button names.
  ExpectInOrder(PicMarkTable::Table(), {{L"click", L"BtnEllipse", 0},
                                        {L"click", L"BtnRectangle", 0},
                                        {L"click", L"BtnArrow", 0},
                                        {L"click", L"BtnText", 0},
                                        {L"click", L"BtnCurve", 0},
                                        {L"click", L"BtnMosaic", 0},
                                        {L"click", L"BtnUndo", 0},
                                        {L"click", L"BtnReUndo", 0},
                                        {L"click", L"BtnSave", 0},
                                        {L"click", L"BtnCancel", 0},
                                        {L"", L"", WM_LBUTTONDOWN}});
  // Each call starts again at the top, so the button-up and mouse-move entries only have to be
  // present; their place among the others is left open.
  ExpectInOrder(PicMarkTable::Table(), {{L"", L"", WM_LBUTTONUP}});
  ExpectInOrder(PicMarkTable::Table(), {{L"", L"", WM_MOUSEMOVE}});
}

TEST(FrontdeskEventTablesWalk, TheAlarmProcessingTablesHoldTheirEntriesInOrder) {
  ExpectInOrder(OfflineProcessTable::Table(), {{L"click", L"BtnCancel", 0},
                                               {L"click", L"BtnClose", 0},
                                               {L"click", L"BtnSubmit", 0},
                                               {L"textchanged", L"EditProcessInfo", 0}});
  // One entry is enough here: the call still checks that the table is chained to the application
  // window's.
  ExpectInOrder(ProcessResultTable::Table(), {{L"click", L"BtnClose", 0}});
}

TEST(FrontdeskEventTablesWalk, CloseAndCancelRunOneHandlerAndTheToolsShareOne) {
  // For these three dialogs closing and cancelling must do the same thing, so both entries have to
  // hold the same handler. The marking dialog is compared separately below.
  for (const UIEventTable* table :
       {MultiSnapshotTable::Table(), ReportEventTable::Table(), OfflineProcessTable::Table()}) {
    const UIEventEntry* close = EntryFor(table, L"click", L"BtnClose");
    const UIEventEntry* cancel = EntryFor(table, L"click", L"BtnCancel");
    // Both pointers are checked before use, since a missing entry comes back as null.
    ASSERT_NE(close, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(close->onNotify == cancel->onNotify);
  }
  // The ellipse button serves as the reference: the other five tools must hold its handler, which
  // therefore has to tell the tools apart by the sender.
  const UIEventEntry* ellipse = EntryFor(PicMarkTable::Table(), L"click", L"BtnEllipse");
  for (const wchar_t* tool : {L"BtnRectangle", L"BtnArrow", L"BtnText", L"BtnCurve", L"BtnMosaic"}) {
    const UIEventEntry* entry = EntryFor(PicMarkTable::Table(), L"click", tool);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->onNotify == ellipse->onNotify);
  }
  // The counter-check: two buttons with different work must compare unequal, which also shows that
  // the comparison can tell handlers apart.
  EXPECT_FALSE(EntryFor(PicMarkTable::Table(), L"click", L"BtnSave")->onNotify ==
               EntryFor(PicMarkTable::Table(), L"click", L"BtnCancel")->onNotify);
}

}  // namespace
