// The event type picker and the template item detail dialog on the fake:
// pre-selection and the tick rule, template details asked once and their
// standards shown, the search, the standard pictures through signed
// addresses, and the event tables of the record dialogs walked.
#include <gtest/gtest.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "inspection/records/dlg_audit_progress.h"
#include "inspection/records/dlg_temple_item_detail.h"
#include "inspection/records/record_texts.h"
#include "inspection/records/temple_ref_list.h"
#include "inspection/records/temple_sel_dlg.h"
#include "base/stores/template_item_cache.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "inspection/tests/event_table_walk.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

using DirectUICore::COptionUI;
using DirectUICore::Node;
using inspection::CTempleSelDlg;
using inspection::DlgTempleItemDetail;

// The record is zeroed first, so fields not set here read as 0. A parent id of 0 marks a top-level
// entry, whose own id equals its template id.
EventTempleItem TempleEntry(int templateId, int parentId, int id, const char* title) {
  EventTempleItem entry;
  std::memset(&entry, 0, sizeof(entry));
  entry.nTemplateId = templateId;
  entry.nParentId = parentId;
  entry.nId = id;
  std::strcpy(entry.achTitle, title);
  return entry;
}

// Makes a check item of template 1001. Picture paths are built from the id and an index: id 100100
// with 2 pictures gives ref/100100-0.jpg and ref/100100-1.jpg. At most three paths are written.
SdkExamItem TemplateCheckItem(int id, const char* explanation, int pictures) {
  SdkExamItem item;
  std::memset(&item, 0, sizeof(item));
  item.nItemId = id;
  item.nTemplateId = 1001;
  std::strcpy(item.achExplanation, explanation);
  item.nCriterionImageCount = pictures;
  for (int i = 0; i < pictures && i < 3; ++i) std::strcpy(item.achCriterionImages[i], ("ref/" + std::to_string(id) + "-" + std::to_string(i) + ".jpg").c_str());
  return item;
}

// Fixture for the picker. The device knows two templates of three levels each: 1001 is Shelves,
// then Front area, then the leaves Price tags and Clean floor; 1002 is Safety, then Exits, then
// one leaf.
class FrontdeskTempleSelTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The cache is shared by the whole process. Details left by another test would let the picker
    // open a template without asking, and the request counts below would be wrong.
    inspection::TemplateItemCache::Get().Clear();
    hub().device().templateItems = {
        TempleEntry(1001, 0, 1001, "Shelves"),       TempleEntry(1001, 1001, 10010, "Front area"),
        TempleEntry(1001, 10010, 100100, "Price tags"), TempleEntry(1001, 10010, 100101, "Clean floor"),
        TempleEntry(1002, 0, 1002, "Safety"),        TempleEntry(1002, 1002, 10020, "Exits"),
        TempleEntry(1002, 10020, 100200, "Exit free <now>"),
    };
  }
  void TearDown() override {
    inspection::TemplateItemCache::Get().Clear();
    FrontdeskUiTest::TearDown();
  }
  // Finds a row by walking the tree with a stack of its own and comparing the tag of each tick box
  // with the id. The root has no row and is skipped, as are rows without a box or with empty text.
  // Null means there is no such row, which the report mode test relies on. The last child is
  // visited first, which doesn't matter as the ids are unique here.
  static Node* RowOf(CTempleSelDlg& dialog, int id) {
    inspection::CTempleRefList* list = dialog.List();
    for (std::vector<Node*> stack{list->GetRoot()}; !stack.empty();) {
      Node* node = stack.back();
      stack.pop_back();
      if (node != list->GetRoot()) {
        auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->data().listElement);
        DirectUICore::CControlUI* box = row ? row->FindSubControl(L"ChkTemp") : nullptr;
        if (box && box->GetTag() == static_cast<uint64_t>(id) && !node->data().text.empty()) return node;
      }
      for (int i = 0; i < node->num_children(); ++i) stack.push_back(node->child(i));
    }
    return nullptr;
  }
  // Null when the row's element is not a container or has no part of that name.
  static DirectUICore::CControlUI* PartOf(Node* node, const wchar_t* name) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->data().listElement);
    return row ? row->FindSubControl(name) : nullptr;
  }
  // A click on the middle of the row, as a user opens or ticks it.
  void ClickRow(Node* node) {
    // A failed check leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(ClickControl(node->data().listElement));
    // Lets the work queued by the click run, including an answer to a details request, so callers
    // can check the outcome at once.
    ui().Pump();
  }
  // The picker built over the two top-level templates and shown.
  static void ShowPicker(CTempleSelDlg& dialog) {
    // The ids are handed over before Create, so that RowOf finds the rows as soon as this helper
    // returns.
    dialog.SetTopLevelTemplates({1001, 1002});
    ASSERT_NE(dialog.Create(nullptr, L"types", WS_POPUP, 0, 0, 0, 700, 600), nullptr);
    dialog.ShowWindow(true);
  }
  // The business layer's details of template 1001, answered when asked.
  void AnswerDetailsOf1001(std::vector<SdkExamItem> items) {
    SdkExamTemplateDetail details;
    details.stHead.nTemplateId = 1001;
    details.vecItems = std::move(items);
    // The answer is filed under 1001 only. Nothing is filed for 1002, so a request for that
    // template stays unanswered.
    hub().qzsdk().templateDetails[1001] = details;
  }
};

TEST_F(FrontdeskTempleSelTest, TheChosenLeafStartsTickedAndOnlyATickedEntryIsReturned) {
  // The title is left empty, so it shows later whether the picker wrote to the record: it stays
  // empty after the first OK and becomes "Clean floor" after the second.
  EventTempleItem chosen = TempleEntry(1001, 10010, 100101, "");
  // Without these details template 1001 would stay folded and the clicks on its leaves below could
  // not work.
  AnswerDetailsOf1001({TemplateCheckItem(100100, "", 0), TemplateCheckItem(100101, "", 0)});
  CTempleSelDlg dialog;
  // The picker works on this very record: it reads the chosen id from it and writes the result
  // back on OK. The record therefore has to outlive the dialog.
  dialog.SetResultRecord(&chosen);
  ASSERT_NO_FATAL_FAILURE(ShowPicker(dialog));
  Node* clean = RowOf(dialog, 100101);
  Node* price = RowOf(dialog, 100100);
  ASSERT_NE(clean, nullptr);
  ASSERT_NE(price, nullptr);
  // The choice is in place before any folder is opened.
  ASSERT_EQ(dialog.ChosenBox(), PartOf(clean, L"ChkTemp"));
  EXPECT_TRUE(dynamic_cast<COptionUI*>(PartOf(clean, L"ChkTemp"))->IsSelected());

  // The leaves open under their folders; ticking another leaf unticks the
  // first; clicking the ticked leaf again unticks it and leaves nothing
  // chosen.
  ClickRow(RowOf(dialog, 1001));
  // Folders are opened from the top down, since a leaf can only be clicked once its row is shown.
  ClickRow(RowOf(dialog, 10010));
  ClickRow(price);
  EXPECT_EQ(dialog.ChosenBox(), PartOf(price, L"ChkTemp"));
  EXPECT_FALSE(dynamic_cast<COptionUI*>(PartOf(clean, L"ChkTemp"))->IsSelected());
  ClickRow(price);
  EXPECT_EQ(dialog.ChosenBox(), nullptr);
  EXPECT_FALSE(dynamic_cast<COptionUI*>(PartOf(price, L"ChkTemp"))->IsSelected());
  // The answer is set up before ShowModal, because that call does not return until the dialog has
  // been ended.
  ui().AnswerModalByClick(L"BtnOk");
  // OK gives 1 with or without a tick, so the result alone doesn't say whether anything was
  // chosen.
  EXPECT_EQ(dialog.ShowModal(), 1u) << "OK with nothing ticked ends with 1";
  EXPECT_EQ(chosen.nId, 100101) << "the record stays as it was";
  EXPECT_STREQ(chosen.achTitle, "");

  // Opened again on the same record: OK without a click returns it whole.
  CTempleSelDlg again;
  // The record still holds id 100101, so this second picker starts with that leaf ticked again.
  again.SetResultRecord(&chosen);
  again.SetTopLevelTemplates({1001, 1002});
  ASSERT_NE(again.Create(nullptr, L"types", WS_POPUP, 0), nullptr);
  ui().AnswerModalByClick(L"BtnOk");
  EXPECT_EQ(again.ShowModal(), 1u);
  EXPECT_EQ(chosen.nId, 100101);
  // The title comes from the picker's own entry for that id; the record came in without one.
  EXPECT_STREQ(chosen.achTitle, "Clean floor");
}

TEST_F(FrontdeskTempleSelTest, TemplateDetailsAreAskedOnceAndTheirStandardsShown) {
  // One leaf with a text and two pictures, one with neither, so both forms of a row appear side by
  // side below.
  AnswerDetailsOf1001({TemplateCheckItem(100100, "tags face front", 2), TemplateCheckItem(100101, "", 0)});
  CTempleSelDlg dialog;
  ASSERT_NO_FATAL_FAILURE(ShowPicker(dialog));
  Node* shelves = RowOf(dialog, 1001);
  Node* front = RowOf(dialog, 10010);
  Node* safety = RowOf(dialog, 1002);
  ASSERT_NE(shelves, nullptr);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(safety, nullptr);
  EXPECT_FALSE(front->data().listElement->IsVisible()) << "folded until its template opens";

  // A template whose details never come stays folded.
  ClickRow(safety);
  // The click does send a request; the folder just doesn't open on the strength of the click
  // alone.
  ASSERT_EQ(hub().qzsdk().templateDetailRequests.size(), 1u);
  EXPECT_EQ(hub().qzsdk().templateDetailRequests[0].first, 1002);
  EXPECT_FALSE(safety->data().childVisible);

  ClickRow(shelves);
  ASSERT_EQ(hub().qzsdk().templateDetailRequests.size(), 2u);
  EXPECT_EQ(hub().qzsdk().templateDetailRequests[1].first, 1001);
  // The request carries the picker's window handle, narrowed to an int, beside the template id.
  EXPECT_EQ(hub().qzsdk().templateDetailRequests[1].second, static_cast<int>(VexHandleValue(dialog.GetHWND())));
  // The click only asked; the folder opened when the answer was handled, within the pump at the
  // end of ClickRow.
  EXPECT_TRUE(shelves->data().childVisible) << "opened by the details' answer";
  // The second level opens from the cache, without a request.
  ClickRow(front);
  EXPECT_TRUE(front->data().childVisible);
  Node* price = RowOf(dialog, 100100);
  Node* clean = RowOf(dialog, 100101);
  EXPECT_TRUE(PartOf(price, L"btnShowDetail")->IsVisible());
  // A row with a standard gives up 80 of its name's width while the button is shown: 420 instead
  // of 500.
  EXPECT_EQ(PartOf(price, L"TempName")->GetMaxWidth(), 420);
  EXPECT_FALSE(PartOf(clean, L"btnShowDetail")->IsVisible());
  EXPECT_EQ(PartOf(clean, L"TempName")->GetMaxWidth(), 500);
  // Rows of another template keep the layout's width.
  EXPECT_EQ(PartOf(RowOf(dialog, 100200), L"TempName")->GetMaxWidth(), 500);
  SdkExamItem kept;
  // The cache is looked up by template and item id together. On a hit the item is written to the
  // last argument; an id the template doesn't have, such as 999, gives false.
  ASSERT_TRUE(inspection::TemplateItemCache::Get().Find(1001, 100100, &kept));
  EXPECT_STREQ(kept.achExplanation, "tags face front");
  EXPECT_FALSE(inspection::TemplateItemCache::Get().Find(1001, 999, &kept));

  // Closing and opening the first level asks nothing more.
  ClickRow(shelves);
  EXPECT_FALSE(shelves->data().childVisible);
  ClickRow(shelves);
  EXPECT_TRUE(shelves->data().childVisible);
  // Closing Shelves folded Front area too, so it takes its own click to open again.
  ClickRow(front);
  // Still the one request for 1002 and the one for 1001: once a template is answered, opening its
  // levels needs no third.
  EXPECT_EQ(hub().qzsdk().templateDetailRequests.size(), 2u);

  // "View standard" opens the item's detail with its pictures asked.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    EXPECT_EQ(ui().Text(L"lbRemark"), L"tags face front");
    // The dialog has to be closed from in here, as the click that opened it is still waiting for
    // it to end.
    window.Close(2);
  });
  // The handler above has to be in place before this click, which opens the modal dialog.
  ASSERT_TRUE(ClickControl(PartOf(price, L"btnShowDetail")));
  ui().Pump();
  EXPECT_EQ(ui().ModalCount(), 1);
  ASSERT_EQ(hub().qzsdk().signedUrlRequests.size(), 1u);
  // Both pictures are asked for in a single request, in the order of the item's paths.
  EXPECT_EQ(hub().qzsdk().signedUrlRequests[0], (std::vector<std::string>{"ref/100100-0.jpg", "ref/100100-1.jpg"}));
}

TEST_F(FrontdeskTempleSelTest, TheReportModeShowsTwoLevelsAndTheSearchShowsTheHint) {
  CTempleSelDlg dialog;
  // The mode is set before Create, so the title and the depth of the tree are already right when
  // the window appears.
  dialog.SetReportMode(true);
  dialog.SetTopLevelTemplates({1001, 1002});
  ASSERT_NE(dialog.Create(nullptr, L"types", WS_POPUP, 0, 0, 0, 700, 600), nullptr);
  dialog.ShowWindow(true);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"lb_title"), LangText("STRING_REPORT_EVENT_TYPE"));
  // Two levels: the categories are the leaves, without icons.
  Node* front = RowOf(dialog, 10010);
  ASSERT_NE(front, nullptr);
  // Front area does have entries below it on the device; in this mode it counts as a leaf all the
  // same.
  EXPECT_FALSE(front->data().hasChild);
  EXPECT_FALSE(PartOf(front, L"TempIcon")->IsVisible());
  // The third level gets no rows at all; it is not merely hidden.
  EXPECT_EQ(RowOf(dialog, 100100), nullptr);
  ClickRow(RowOf(dialog, 1001));
  EXPECT_TRUE(RowOf(dialog, 1001)->data().childVisible);
  // The same click on template 1001 sends a details request in the normal mode. Here the folder
  // opens without one.
  EXPECT_TRUE(hub().qzsdk().templateDetailRequests.empty());

  // Focus takes the placeholder away; the placeholder typed back clears
  // the search; a text without match shows the hint.
  ASSERT_TRUE(ui().Type(L"EditSearch", L"Zebra"));
  // Had the placeholder stayed when the field got the focus, the typed text would not stand alone.
  EXPECT_EQ(ui().Text(L"EditSearch"), L"Zebra");
  ASSERT_TRUE(ui().Click(L"BtnSearch"));
  // Hint and list take each other's place: after each search exactly one of the two is shown.
  EXPECT_TRUE(ui().Visible(L"TipContainer"));
  EXPECT_FALSE(dialog.List()->IsVisible());
  // This is the name of a second-level entry, so it can be found even with the tree cut to two
  // levels.
  ASSERT_TRUE(RetypeControl(dialog.FindControl(L"EditSearch"), L"Exits"));
  ASSERT_TRUE(ui().Click(L"BtnSearch"));
  EXPECT_FALSE(ui().Visible(L"TipContainer"));
  EXPECT_TRUE(dialog.List()->IsVisible());
  // A text equal to the placeholder counts as no search. Shelves was filtered out by the search
  // for "Exits" and is no longer hidden after this.
  ASSERT_TRUE(RetypeControl(dialog.FindControl(L"EditSearch"), LangText("STRING_INPUT_KEY_UGP")));
  ASSERT_TRUE(ui().Click(L"BtnSearch"));
  EXPECT_TRUE(dialog.List()->IsVisible());
  EXPECT_FALSE(dialog.List()->IsSearchHidden(RowOf(dialog, 1001)));
  // The window was shown without a modal loop, so it is closed and the messages are pumped while
  // the dialog object still exists.
  dialog.Close(2);
  ui().Pump();
}

class FrontdeskTempleItemDetailTest : public FrontdeskUiTest {
 protected:
  // The tiles' downloads fetch nothing here.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The queue is shared by the whole process. Its loader is stopped and the queue emptied before
    // the downloader is swapped, so no download is running during the change.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
  }
  void TearDown() override {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    // The viewer is a static hook, and the one set by the test refers to that test's local
    // variables. It must not stay in place once the test is over.
    DlgTempleItemDetail::SetStandardViewer(nullptr);
    FrontdeskUiTest::TearDown();
  }
};

// Shows the same item twice, then one without pictures. Each handler collects what it sees while
// the dialog is open, and the checks follow after Show has returned.
TEST_F(FrontdeskTempleItemDetailTest, TwoStandardPicturesComeFromSignedAddressesAndNumberOnAcrossDialogs) {
  std::vector<std::wstring> viewed;
  int viewedStart = -1;
  // Stands in for the real viewer and records the call. The start index counts from 0, so a click
  // on the second picture's button gives 1.
  DlgTempleItemDetail::SetStandardViewer([&](HWND, const std::vector<std::wstring>& urls, int start) {
    viewed = urls;
    viewedStart = start;
  });
  hub().qzsdk().signedUrls = {"http://127.0.0.1:9/ref/a.jpg?sig=1", "http://127.0.0.1:9/ref/b.jpg?sig=2"};
  // The number is shared by all dialogs and may have moved on in earlier tests, so the expected
  // names are counted from its present value. Reading it does not use it up.
  const int first = DlgTempleItemDetail::NextPictureNumber();
  // With a first number of 5, the first run expects 5 and 6 for its two tiles and the second run 7
  // and 8.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::wstring firstTile, secondTile;
    // These start as true, so the checks for hidden controls fail if the handler never runs.
    bool thirdShown = true, thirdButtonShown = true;
    int height = 0, width = 0, remarkHeight = 0;
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      auto& dialog = dynamic_cast<DlgTempleItemDetail&>(window);
      ::SendMessageW(dialog.GetHWND(), WM_UI_SIGNED_PICTURE_URL, 0, 0);
      // SendMessageW returns only after the dialog has handled the message, so both tiles have
      // their local path by now.
      firstTile = vexbase::Utf8ToWide(dynamic_cast<CKeepPicUI*>(dialog.FindControl(L"pic1"))->GetLocalPath());
      secondTile = vexbase::Utf8ToWide(dynamic_cast<CKeepPicUI*>(dialog.FindControl(L"pic2"))->GetLocalPath());
      thirdShown = dialog.FindControl(L"pic3")->IsVisible();
      thirdButtonShown = dialog.FindControl(L"btnPic3")->IsVisible();
      RECT client{};
      ::GetClientRect(dialog.GetHWND(), &client);
      width = client.right;
      height = client.bottom;
      remarkHeight = dialog.FindControl(L"lbRemark")->GetFixedHeight();
      ui().Click(L"btnPic2");
      window.Close(2);
    });
    // Returns only after the handler has closed the dialog, so the variables it fills can be
    // checked right away.
    DlgTempleItemDetail::Show(TemplateCheckItem(100100, "tags face front", 2), nullptr);
    // The fake keeps the requests of all runs: one after the first, two after the second.
    ASSERT_EQ(hub().qzsdk().signedUrlRequests.size(), static_cast<size_t>(run + 1));
    EXPECT_EQ(hub().qzsdk().signedUrlRequests[run].size(), 2u);
    const std::wstring firstNumber = L"_1_" + std::to_wstring(first + 2 * run) + L".png";
    const std::wstring secondNumber = L"_1_" + std::to_wstring(first + 2 * run + 1) + L".png";
    // Only the end of the path is compared; what comes before the number is not fixed by this
    // test.
    EXPECT_EQ(firstTile.substr(firstTile.size() - firstNumber.size()), firstNumber);
    EXPECT_EQ(secondTile.substr(secondTile.size() - secondNumber.size()), secondNumber);
    // The dialog has three picture slots; with two pictures the third is hidden together with its
    // button.
    EXPECT_FALSE(thirdShown);
    EXPECT_FALSE(thirdButtonShown);
    EXPECT_EQ(width, 800);
    EXPECT_GT(remarkHeight, 0);
    // The height is made of 110 for the bare window, the height of the text, and 112 for the row
    // of pictures. A text 20 high would give 242.
    EXPECT_EQ(height, 110 + remarkHeight + 112);
    EXPECT_EQ(viewedStart, 1);
    EXPECT_EQ(viewed, (std::vector<std::wstring>{L"http://127.0.0.1:9/ref/a.jpg?sig=1", L"http://127.0.0.1:9/ref/b.jpg?sig=2"}));
  }

  // Without pictures nothing is asked and the window is the text's height.
  bool picturesShown = true;
  int height = 0;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto& dialog = dynamic_cast<DlgTempleItemDetail&>(window);
    picturesShown = dialog.FindControl(L"lyPic")->IsVisible();
    RECT client{};
    ::GetClientRect(dialog.GetHWND(), &client);
    height = client.bottom;
    window.Close(2);
  });
  DlgTempleItemDetail::Show(TemplateCheckItem(100101, "", 0), nullptr);
  // Still the two requests from the runs above.
  EXPECT_EQ(hub().qzsdk().signedUrlRequests.size(), 2u);
  EXPECT_FALSE(picturesShown);
  // With no text and no pictures both added parts fall away and the bare 110 is left.
  EXPECT_EQ(height, 110);
  // The largest unsigned value must come out with all its 20 digits; passed through a signed
  // number it would read -1.
  EXPECT_EQ(inspection::UInt64ToString(UINT64_MAX), L"18446744073709551615");
}

TEST_F(FrontdeskTempleSelTest, TheEventTablesOfThePickerDetailAndPopUpWalkInOrder) {
  CTempleSelDlg picker;
  // Each expected entry gives the notification, the control's name and the window message. The
  // last one has empty names, since it answers a window message and not a control.
  ExpectEventTable(picker.GetMessageMap(), {{L"click", L"BtnClose", 0},
                                       {L"click", L"BtnCancel", 0},
                                       {L"click", L"BtnOk", 0},
                                       {L"click", L"ChkTemp", 0},
                                       {L"click", L"BtnSearch", 0},
                                       {L"click", L"btnShowDetail", 0},
                                       {L"return", L"EditSearch", 0},
                                       {L"setfocus", L"EditSearch", 0},
                                       {L"killfocus", L"EditSearch", 0},
                                       {L"textchanged", L"EditSearch", 0},
                                       {L"", L"", WM_UI_CHECK_TEMPLATES}});
  // The tables can be read from a dialog that was never created as a window.
  DlgTempleItemDetail detail(TemplateCheckItem(1, "", 0));
  ExpectEventTable(detail.GetMessageMap(), {{L"click", L"BtnClose", 0},
                                       {L"click", L"btnPic1", 0},
                                       {L"click", L"btnPic2", 0},
                                       {L"click", L"btnPic3", 0},
                                       {L"", L"", WM_UI_SIGNED_PICTURE_URL}});
  inspection::CDlgAuditProgress popup;
  ExpectEventTable(popup.GetMessageMap(), {{L"click", L"close", 0}});

  // The close entries: BtnClose and BtnCancel end the picker with 2.
  for (const wchar_t* name : {L"BtnClose", L"BtnCancel"}) {
    // Each name gets a fresh dialog, since ending one uses it up. No templates are set, as closing
    // doesn't depend on them.
    CTempleSelDlg dialog;
    ASSERT_NE(dialog.Create(nullptr, L"types", WS_POPUP, 0), nullptr);
    ui().AnswerModalByClick(name);
    // The 2 sets a cancelled picker apart from OK, which ends with 1 even when nothing is ticked.
    EXPECT_EQ(dialog.ShowModal(), 2u) << name;
  }
}

}  // namespace
