// The face shop on the fake business layer: the customer window's strip,
// heights, texts and tags; the member dialog's checks and answers; the
// merge dialog's five faces and whole ids; the guide dialog's picking; the
// tag dialog's measured buttons and what it sends.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/stores/org_tree_cache.h"
#include "recognition/faces/face_guide_dlg.h"
#include "recognition/faces/face_merge_dlg.h"
#include "recognition/faces/face_shop_dlg.h"
#include "recognition/faces/face_shop_texts.h"
#include "recognition/faces/face_tag_dlg.h"
#include "recognition/faces/face_vip_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

// A tag's `id` field holds the owner, not the tag: a customer id such as "FU1", or "" for a tag in
// the company's list. The tag's own number is `tag_id`, and 0 there stands for a name the service
// has yet to create.
SdkFaceTagItem FaceShopTag(const char* owner, int id, const char* name) {
  SdkFaceTagItem tag{};
  vexbase::CopyToField(owner, tag.id, sizeof(tag.id));
  tag.tag_id = id;
  vexbase::CopyToField(name, tag.tag_name, sizeof(tag.tag_name));
  return tag;
}

// `mode` carries the local sequence of the arrival message. It has to match a sequence given to
// Customer() for the window to find that arrival's message and snapshot in the fake's cache.
SdkFaceUserParam FaceShopEntry(int storeId, const char* userId, int sequence) {
  SdkFaceUserParam param{};
  param.store_id = storeId;
  vexbase::CopyToField(userId, param.user_id, sizeof(param.user_id));
  param.mode = sequence;
  return param;
}

// The point is in the coordinates the control was last laid out in, so call LayOut first when
// something was shown, hidden or added. Otherwise the click made with this point lands on the old
// position.
POINT FaceShopCentre(const DirectUICore::CControlUI* control) {
  const RECT at = control->GetPos();
  return POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
}

// Does the pending layout at once instead of waiting for a paint. Tests call it before they read
// positions or click at a point.
void LayOut(DirectUICore::CAppWindow& window) {
  window.GetPaintManager().UpdateLayout();
}

// Measures the client area, so a window frame would not count towards the heights the tests
// compare with the dialog's constants.
int ClientHeight(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return client.bottom - client.top;
}

// Checks the pure text helpers without any window. An empty value becomes "--", while a time that
// can't be parsed is passed through, so odd service data stays readable instead of vanishing.
TEST(FrontdeskFaceShopTexts, TimesAmountsAgesAndChecks) {
  EXPECT_EQ(faceshop::ShortTime("2023-05-07 09:03:01"), L"23/05/07 09:03:01");
  EXPECT_EQ(faceshop::ShortTime(""), L"--");
  EXPECT_EQ(faceshop::ShortTime("yesterday"), L"yesterday") << "left as it came";
  // The amount arrives as text with decimals and the fraction is dropped: "128.50" shows as 128.
  EXPECT_EQ(faceshop::WholeNumber("128.50", L"%d"), L"128");
  EXPECT_EQ(faceshop::WholeNumber("", L"%d"), L"--");
  EXPECT_EQ(faceshop::WholeNumber("42", L"%d times"), L"42 times");
  EXPECT_EQ(faceshop::WholeNumber("42", L"%s of %d"), L"%s of 42") << "a text's other % signs are only text";
  EXPECT_EQ(faceshop::WholeNumber("42", L"times"), L"42") << "a text without a place for the number";
  // The year plays no part, and month and day are compared as numbers, so "1990-5-7" without
  // leading zeros matches month 5, day 7.
  EXPECT_TRUE(faceshop::BirthdayIsToday("1990-5-7", 5, 7));
  EXPECT_FALSE(faceshop::BirthdayIsToday("1990-5-7", 5, 8));
  EXPECT_FALSE(faceshop::BirthdayIsToday("", 5, 7));
  EXPECT_TRUE(faceshop::ReadsAsDate(L"1990-05-07"));
  EXPECT_FALSE(faceshop::ReadsAsDate(L"19900507"));
  struct Phone {
    const wchar_t* number;
    bool valid;
  };
  // A valid number has exactly 11 digits and an accepted prefix. The refused cases break one rule
  // at a time: 12... has a wrong prefix, the next two have 10 and 12 digits, and the last has 11
  // characters but ends in a letter.
  for (const Phone& phone : {Phone{L"13800000101", true}, Phone{L"19912345678", true}, Phone{L"12800000101", false},
                             Phone{L"1380000010", false}, Phone{L"138000001011", false}, Phone{L"1380000010a", false}})
    EXPECT_EQ(faceshop::IsMobileNumber(phone.number), phone.valid) << vexbase::WideToUtf8(phone.number);
  struct Width {
    int measured;
    int width;
  };
  // The width is the measured text plus 22, held between 79 and 175. 57 + 22 = 79 and 153 + 22 =
  // 175 are the exact edges, 100 gives 122, and 10 and 600 are caught by the two limits.
  for (const Width& w : {Width{10, 79}, Width{57, 79}, Width{100, 122}, Width{153, 175}, Width{600, 175}})
    EXPECT_EQ(faceshop::TagButtonWidth(w.measured), w.width) << w.measured;
  // Path separators become underscores, so an id from the service can't lead out of the picture
  // folder. Dots inside a longer name may stay, but a name of nothing but dots loses them too,
  // since ".." alone would name the parent folder.
  EXPECT_EQ(faceshop::PictureFileName("../../etc/passwd", ".jpg"), ".._.._etc_passwd.jpg");
  EXPECT_EQ(faceshop::PictureFileName("..", ""), "___");
}

// Runs the dialogs against the fake business layer with a visible host window as their parent. The
// org tree, the picture queue and the customer window are singletons that outlive a test, so SetUp
// and TearDown both reset what they touch.
class FrontdeskFaceShopTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // A store left by an earlier test would otherwise turn up in the member and guide dialogs,
    // which take their store names from this cache.
    OrgTreeCache::GetInstance()->Clear();
    // Pictures are never fetched here: the loader's download fails at once.
    PicLoadQueue::Get().StopLoader();
    // The queue is emptied while the loader is stopped, so no job of an earlier test is picked up
    // between the clearing and the change of downloader.
    PicLoadQueue::Get().Clear();
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
    host_ = new DirectUICore::CAppWindow(L"<Window size=\"1000,800\"><VerticalLayout/></Window>");
    ASSERT_TRUE(host_->Create(nullptr, L"host", WS_POPUP, 0, 0, 0, 1000, 800));
    host_->ShowWindow(true);
  }
  // Undoes SetUp from the inside out: the customer window goes before the host it was opened on,
  // because Windows destroys owned windows together with their owner. The loader is stopped before
  // its downloader is taken away.
  void TearDown() override {
    CFaceShopDlg::Destroy();
    DestroyWindow(host_->GetHWND());
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  // A customer in the fake's cache with its face-shop message and snapshot.
  void Customer(const char* id, const char* name, int sequence) {
    FakeMain::FaceShopCustomer customer;
    vexbase::CopyToField(id, customer.detail.id, sizeof(customer.detail.id));
    vexbase::CopyToField(name, customer.detail.realname, sizeof(customer.detail.realname));
    customer.detail.store_id = 2001;
    customer.detail.sex = 1;
    customer.detail.age = 34;
    vexbase::CopyToField("13800000101", customer.detail.mobile, sizeof(customer.detail.mobile));
    // The deposit is left unset on purpose of the checks below, which expect "--" for it, while
    // the amounts, counts and times given here are text, as the service sends them.
    vexbase::CopyToField("128.50", customer.consumption.order_amount, sizeof(customer.consumption.order_amount));
    vexbase::CopyToField("3", customer.consumption.order_count, sizeof(customer.consumption.order_count));
    vexbase::CopyToField("2023-05-07 09:03:01", customer.consumption.last_order_time,
                         sizeof(customer.consumption.last_order_time));
    vexbase::CopyToField("7", customer.consumption.total_arrive, sizeof(customer.consumption.total_arrive));
    // The name looks like markup so that a test can see it shown literally.
    customer.tags = {FaceShopTag(id, 5, "<b>VIP</b>")};
    // A second call for the same id replaces the customer but adds a further message and snapshot
    // under the new sequence. That is how a test makes a newer arrival of someone already shown.
    hub().main().faceCustomers[id] = customer;
    SdkMsgInfo message{};
    message.category = 6;
    message.local_id = sequence;
    // The "../" at the front tests the picture's file name: sequence 11 gives "../m11", which has
    // to be stored as ".._m11.jpg".
    vexbase::CopyToField("../m" + std::to_string(sequence), message.message_id, sizeof(message.message_id));
    hub().main().cachedMessages[{6, sequence}] = message;
    // The sequence is part of the address, so a test can tell from the picture which arrival the
    // window is showing.
    SdkMsgImageInfo snapshot{};
    vexbase::CopyToField("https://pictures.test/snap" + std::to_string(sequence) + ".jpg", snapshot.url,
                         sizeof(snapshot.url));
    hub().main().cachedSnapshots[{6, sequence}] = snapshot;
  }
  // There is one customer window, so a second call returns the same pointer and at most adds a
  // tile to its strip. The pump lets the messages left by the opening run before the test looks at
  // the window.
  CFaceShopDlg* Open(const char* id, int sequence) {
    OpenFaceShopDlg(host_->GetHWND(), FaceShopEntry(2001, id, sequence));
    ui().Pump();
    return CFaceShopDlg::GetInstance();
  }
  // The tag dialog in plate mode for record "R1", shown over the host.
  void OpenPlateTags(CFaceTagDlg& dialog, int* changed) {
    SdkCheliuRecordInfo record{};
    vexbase::CopyToField("R1", record.id, sizeof(record.id));
    // The dialog keeps `changed` and writes to it when a later answer arrives, so the caller's int
    // must live as long as the dialog. Record and mode are set before Create, which builds the
    // window from them.
    dialog.SetPlateRecord(record, changed);
    dialog.SetPlateTags();
    // A failed ASSERT leaves only this helper, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(dialog.Create(host_->GetHWND(), L"tags", WS_POPUP, 0));
    dialog.ShowWindow(true);
  }
  // Counts hidden tiles as well as visible ones. -1 means the strip itself was not found, which
  // keeps it apart from an empty strip. The window must exist already.
  int Tiles() const {
    auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(CFaceShopDlg::GetInstance()->FindControl(L"htFaceImg"));
    return strip ? strip->GetCount() : -1;
  }
  DirectUICore::CAppWindow* host_ = nullptr;
};

// Follows the one window from a single customer to two and back to empty. The strip stays hidden
// while there is nobody to switch to, and the window grows when the second customer arrives.
TEST_F(FrontdeskFaceShopTest, OneCustomerIs490HighAndASecondOpensTheStripAt610) {
  Customer("FU1", "Ann Lee", 11);
  Customer("FU2", "", 12);
  CFaceShopDlg* dialog = Open("FU1", 11);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(ClientHeight(dialog->GetHWND()), CFaceShopDlg::kSingleHeight);
  EXPECT_FALSE(dialog->FindControl(L"htFace")->IsVisible());
  EXPECT_EQ(dialog->FindControl(L"lbFaceName")->GetText(), L"Ann Lee");
  EXPECT_EQ(dialog->FindControl(L"lbFaceAge")->GetText(),
            LangText("STRING_SEX_MAN") + L", " + LangFormat("STRING_FACE_AGE_N", 34));
  EXPECT_EQ(dialog->FindControl(L"lbFaceOrder1")->GetText(), L"128");
  EXPECT_EQ(dialog->FindControl(L"lbFaceOrder3")->GetText(), L"23/05/07 09:03:01");
  EXPECT_EQ(dialog->FindControl(L"lbFaceArrive1")->GetText(), L"7");
  EXPECT_EQ(dialog->FindControl(L"lbFaceDeposit1")->GetText(), L"--");
  auto* current = dynamic_cast<CDownLoadPicUI*>(dialog->FindControl(L"picCurFace"));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetLocalPath(), hub().config().GetFacePicPath() + ".._m11.jpg")
      << "the message id names one file inside the picture folder";

  // No message or snapshot was cached for sequence 13. The customer is recognised by id alone, so
  // the count stays at one.
  Open("FU1", 13);
  EXPECT_EQ(Tiles(), 1) << "the same customer again adds no tile";
  Open("FU2", 12);
  EXPECT_EQ(Tiles(), 2);
  EXPECT_EQ(ClientHeight(dialog->GetHWND()), CFaceShopDlg::kStripHeight);
  EXPECT_TRUE(dialog->FindControl(L"htFace")->IsVisible());
  EXPECT_EQ(dialog->FindControl(L"lbFaceName")->GetText(), L"Ann Lee") << "the first customer stays shown";
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceImg"));
  EXPECT_EQ(strip->GetItemAt(0)->GetFixedWidth(), 100) << "the current tile collapses";
  EXPECT_EQ(strip->GetItemAt(1)->GetFixedWidth(), 180);

  LayOut(*dialog);
  // The click goes through hit testing at the picture's centre, not straight to the control, so it
  // also proves that the tile lies where it is drawn.
  auto* second = dynamic_cast<DirectUICore::CContainerUI*>(strip->GetItemAt(1))->FindSubControl(L"picItemFace");
  ASSERT_TRUE(ui().ClickAt(dialog->GetPaintManager(), FaceShopCentre(second)));
  EXPECT_EQ(dialog->CurrentIndex(), 1);
  // The second customer was set up with an empty name, so the dashes show that the details now
  // belong to the clicked tile.
  EXPECT_EQ(dialog->FindControl(L"lbFaceName")->GetText(), L"--");

  ::SendMessageW(dialog->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(CFaceShopDlg::GetInstance(), dialog) << "closing only hides the one window";
  // Hiding also forgets the customers. If the list were kept, the next arrival would open the
  // strip with people from the earlier session.
  EXPECT_TRUE(dialog->FaceList().empty());
  EXPECT_EQ(ClientHeight(dialog->GetHWND()), CFaceShopDlg::kSingleHeight);
}

// The strip scrolls a tile at a time: "next" while the visible tiles fill
// the strip, "previous" while a tile is hidden. Opening the customer shown
// again shows the newer arrival's snapshot without a tile; its own tile
// does nothing.
TEST_F(FrontdeskFaceShopTest, TheStripScrollsByTilesAndTheCustomerShownIsRefreshedByANewerArrival) {
  // Customer FUn gets sequence 10 + n, so FU1 has 11 and FU5 has 15. The loop that opens the later
  // ones works the same number out from the digit in the id.
  for (int i = 1; i <= 5; ++i) Customer(("FU" + std::to_string(i)).c_str(), "Ann Lee", 10 + i);
  CFaceShopDlg* dialog = Open("FU1", 11);
  ASSERT_NE(dialog, nullptr);
  Open("FU2", 12);
  LayOut(*dialog);
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceImg"));
  ASSERT_NE(strip, nullptr);
  DirectUICore::CControlUI* next = dialog->FindControl(L"btnFaceNext");
  DirectUICore::CControlUI* previous = dialog->FindControl(L"btnFacePre");
  // The layout after the click matters because the tiles and arrows are read right afterwards.
  // ClickControl has to return true for a disabled arrow too, since several presses below meet one
  // that is off.
  const auto press = [&](DirectUICore::CControlUI* arrow) {
    EXPECT_TRUE(ClickControl(arrow));
    LayOut(*dialog);
  };
  // Scrolling hides tiles and does not remove them, so GetCount stays the same and visibility has
  // to be counted tile by tile.
  const auto visibleTiles = [&] {
    int visible = 0;
    for (int i = 0; i < strip->GetCount(); ++i) visible += strip->GetItemAt(i)->IsVisible() ? 1 : 0;
    return visible;
  };
  press(previous);
  // The current tile is 100 wide and another is 180, which gives 100 + 180 = 280.
  EXPECT_FALSE(next->IsEnabled()) << "two tiles (280 pixels) leave room in the strip";
  EXPECT_FALSE(previous->IsEnabled());
  for (const char* id : {"FU3", "FU4", "FU5"}) Open(id, 10 + (id[2] - '0'));
  LayOut(*dialog);
  press(previous);
  // One current tile and four others: 100 + 4 * 180 = 820.
  EXPECT_TRUE(next->IsEnabled()) << "five tiles (820 pixels) overflow it";
  // This press hides the 100 wide current tile and leaves 4 * 180 = 720. The next two leave 540
  // and then 360, so the strip's width lies somewhere from 360 up to less than 540.
  press(next);
  EXPECT_FALSE(strip->GetItemAt(0)->IsVisible());
  EXPECT_TRUE(previous->IsEnabled());
  // Next goes off once the visible tiles fit the strip: the third press
  // meets it off and does nothing.
  for (int i = 0; i < 3; ++i) press(next);
  EXPECT_EQ(visibleTiles(), 2) << "two tiles (360 pixels) fit";
  EXPECT_FALSE(next->IsEnabled());
  // Three tiles are hidden at this point, so three presses bring them back and the fourth already
  // finds the arrow off.
  for (int i = 0; i < 4; ++i) press(previous);
  EXPECT_EQ(visibleTiles(), 5);
  EXPECT_FALSE(previous->IsEnabled());
  press(previous);
  EXPECT_EQ(visibleTiles(), 5) << "nothing before the first tile";

  // Sequence 16 is a new arrival of the customer who is current, so the window takes over the new
  // snapshot and leaves the strip alone.
  Customer("FU1", "Ann Lee", 16);
  Open("FU1", 16);
  EXPECT_EQ(strip->GetCount(), 5) << "the customer shown again adds no tile";
  EXPECT_EQ(dynamic_cast<CDownLoadPicUI*>(dialog->FindControl(L"picCurFace"))->GetUrl(),
            "https://pictures.test/snap16.jpg")
      << "the newer arrival's snapshot";
  // Counts the recorded reads of customer details. Comparing the count before and after a click
  // shows whether the window loaded a customer again, which its unchanged texts could not show.
  const auto detailReads = [&] {
    const auto& calls = hub().Calls();
    return std::count(calls.begin(), calls.end(), std::string("HubletMain.GetFaceUserDetailData"));
  };
  const auto before = detailReads();
  ASSERT_TRUE(ClickControl(strip->GetItemAt(0)));
  EXPECT_EQ(detailReads(), before) << "the current customer's tile does nothing";
  EXPECT_EQ(dialog->CurrentIndex(), 0);
}

TEST_F(FrontdeskFaceShopTest, TagsShowAsPlainTextAndHiddenArrivalsShowDashes) {
  Customer("FU1", "Ann Lee", 11);
  // This has to be set before the window opens. The customer still has 7 arrivals in the fake, so
  // the dashes come from the setting and not from missing data.
  hub().main().facePrivacy[1] = 1;
  CFaceShopDlg* dialog = Open("FU1", 11);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->FindControl(L"lbFaceArrive1")->GetText(), L"--");
  auto* tags = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceTag"));
  // The customer's one tag and the add entry, which comes last.
  ASSERT_EQ(tags->GetCount(), 2);
  auto* first = dynamic_cast<DirectUICore::CLabelUI*>(tags->GetItemAt(0));
  EXPECT_EQ(first->GetText(), L"<b>VIP</b>");
  EXPECT_FALSE(first->IsShowHtml()) << "a service tag name is never markup";
  EXPECT_EQ(tags->GetItemAt(1)->GetName(), L"BtnAddFaceTag");
  EXPECT_EQ(tags->GetItemAt(1)->GetText(), L"+" + LangText("STRING_ADD_TAG"));
  ASSERT_TRUE(ui().Click(L"BtnAddFaceTag"));
  EXPECT_TRUE(hub().Called("HubletMain.GetFaceUserTag"));
}

// Plays both sides of the exchange: the click sends the look-alike question, then the test posts
// the answer message itself and works the merge dialog. The customer id has 25 characters, so a
// copy cut short anywhere on the way would fail the comparison.
TEST_F(FrontdeskFaceShopTest, NotTheSamePersonAsksForLookAlikesAndTheMergeSendsWholeIds) {
  Customer("FU-0123456789-abcdef-long", "Ann Lee", 11);
  CFaceShopDlg* dialog = Open("FU-0123456789-abcdef-long", 11);
  ASSERT_NE(dialog, nullptr);
  // The confirmation is modal and runs inside the click, so its answer has to be queued
  // beforehand.
  ui().AnswerModal(1);
  ASSERT_TRUE(ui().Click(L"btnFaceNo"));
  ASSERT_EQ(hub().main().faceLikeRequests.size(), 1u);
  // A copy, because its address is passed back later as the answer's LPARAM. SendMessage returns
  // after the handler has run, so a local is enough.
  const SdkFaceUserLikeParam like = hub().main().faceLikeRequests.front();
  EXPECT_EQ(vexbase::FieldText(like.user_id), "FU-0123456789-abcdef-long");
  EXPECT_EQ(vexbase::FieldText(like.url), "https://pictures.test/snap11.jpg");

  for (int i = 1; i <= 6; ++i) {
    SdkFaceUserLikeItem item{};
    vexbase::CopyToField("FU-similar-customer-000" + std::to_string(i), item.uid, sizeof(item.uid));
    vexbase::CopyToField(i == 2 ? "" : "https://pictures.test/like" + std::to_string(i) + ".jpg", item.img,
                         sizeof(item.img));
    // The first look-alike gets 0.8734 - 0.01 = 0.8634, which the dialog has to show as 86.34%
    // with both decimals kept.
    item.similarity = 0.8734 - i * 0.01;
    hub().main().faceLikes.push_back(item);
  }
  int shown = 0;
  std::wstring firstLabel;
  // The handler runs while the merge dialog is open, within the SendMessage below. The results are
  // kept in outer variables so that they can be checked after the dialog has closed.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<CFaceMergeDlg*>(&window);
    ASSERT_NE(merge, nullptr);
    for (int n = 1; n <= 5; ++n) {
      DirectUICore::CControlUI* label = merge->FindControl(L"lbFace" + std::to_wstring(n));
      // The picture has no name of its own to look up, so it is reached as the first child of the
      // container that also holds the label.
      DirectUICore::CControlUI* picture = label->GetParent() ? static_cast<DirectUICore::CContainerUI*>(label->GetParent())->GetItemAt(0) : nullptr;
      ASSERT_NE(picture, nullptr);
      shown += picture->IsVisible() ? 1 : 0;
    }
    firstLabel = merge->FindControl(L"lbFace1")->GetText();
    LayOut(*merge);
    DirectUICore::CControlUI* third =
        static_cast<DirectUICore::CContainerUI*>(merge->FindControl(L"lbFace3")->GetParent())->GetItemAt(0);
    ASSERT_TRUE(ui().ClickAt(merge->GetPaintManager(), FaceShopCentre(third)));
    // The selection counts from 0 and includes the look-alike without a picture, so the third
    // place is 2 and leads to the id ending in 0003. Skipping the empty one would merge the wrong
    // person.
    EXPECT_EQ(merge->Selected(), 2);
    ASSERT_TRUE(ClickControl(merge->FindControl(L"btnOk")));
  });
  ::SendMessageW(dialog->GetHWND(), WM_UI_FACE_USER_LIKE, 0, reinterpret_cast<LPARAM>(&like));
  ui().Pump();
  EXPECT_EQ(shown, 4) << "five places for six look-alikes, one of them without a picture";
  EXPECT_EQ(firstLabel, LangText("STRING_FACE_SIMILITY") + L"86.34%");
  ASSERT_EQ(hub().main().faceMerges.size(), 1u);
  // The order matters: the first id is the look-alike that is merged away, the second is the
  // customer who stays.
  EXPECT_EQ(hub().main().faceMerges[0].first, "FU-similar-customer-0003");
  EXPECT_EQ(hub().main().faceMerges[0].second, "FU-0123456789-abcdef-long");

  ::SendMessageW(dialog->GetHWND(), WM_UI_FACE_MERGED, 0, 0);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FACE_MERGE_SUCCESS"));
  ASSERT_FALSE(hub().main().faceDetailRequests.empty());
  EXPECT_EQ(hub().main().faceDetailRequests.back().second, 1) << "the customer is asked again";
}

// Without look-alikes the merge dialog shows only the snapshot and OK
// merges nothing; clicking the chosen face again keeps it; closing is like
// OK (no note), "no same person" thanks the user, a failed question says so.
TEST_F(FrontdeskFaceShopTest, TheMergeDialogWithoutLookAlikesMergesNothingAndOnlyNoSamePersonThanks) {
  Customer("FU1", "Ann Lee", 11);
  CFaceShopDlg* dialog = Open("FU1", 11);
  ASSERT_NE(dialog, nullptr);
  SdkFaceUserLikeParam like{};
  vexbase::CopyToField("FU1", like.user_id, sizeof(like.user_id));
  vexbase::CopyToField("https://pictures.test/snap11.jpg", like.url, sizeof(like.url));
  // Delivers the service's answer to the look-alike question. Code 0 opens the merge dialog with
  // whatever the fake holds in faceLikes; another code opens no dialog and ends in a note.
  const auto askedAnswered = [&](int code) {
    ::SendMessageW(dialog->GetHWND(), WM_UI_FACE_USER_LIKE, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&like));
    ui().Pump();
  };
  // -1 tells a handler that never ran apart from a dialog that showed no faces, because the
  // handler sets 0 before it counts.
  int shown = -1;
  bool snapshot = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<CFaceMergeDlg*>(&window);
    ASSERT_NE(merge, nullptr);
    shown = 0;
    for (int n = 1; n <= CFaceMergeDlg::kShownFaces; ++n) {
      auto* place = static_cast<DirectUICore::CContainerUI*>(merge->FindControl(L"lbFace" + std::to_wstring(n))->GetParent());
      shown += place->GetItemAt(0)->IsVisible() ? 1 : 0;
    }
    snapshot = merge->FindControl(L"picCurFace")->IsVisible();
    ASSERT_TRUE(ClickControl(merge->FindControl(L"btnOk")));
  });
  askedAnswered(0);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(snapshot);
  EXPECT_TRUE(hub().main().faceMerges.empty()) << "nothing to merge with";
  EXPECT_EQ(ui().Text(L"note"), L"");

  for (int i = 1; i <= 2; ++i) {
    SdkFaceUserLikeItem item{};
    vexbase::CopyToField("FU-like-" + std::to_string(i), item.uid, sizeof(item.uid));
    vexbase::CopyToField("https://pictures.test/like" + std::to_string(i) + ".jpg", item.img, sizeof(item.img));
    item.similarity = 0.9 - i * 0.1;
    hub().main().faceLikes.push_back(item);
  }
  int selectedAfter = -1;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<CFaceMergeDlg*>(&window);
    ASSERT_NE(merge, nullptr);
    auto* place = static_cast<DirectUICore::CContainerUI*>(merge->FindControl(L"lbFace1")->GetParent());
    // The first face is chosen when the dialog opens. A second click must not switch it off, or OK
    // would be left without a choice.
    ASSERT_TRUE(ClickControl(place->GetItemAt(0)));
    selectedAfter = merge->Selected();
    ASSERT_TRUE(ClickControl(merge->FindControl(L"BtnClose")));
  });
  askedAnswered(0);
  EXPECT_EQ(selectedAfter, 0) << "the chosen face clicked again";
  EXPECT_TRUE(hub().main().faceMerges.empty()) << "closed: no merge";
  EXPECT_EQ(ui().Text(L"note"), L"") << "closed: no note";

  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<CFaceMergeDlg*>(&window);
    ASSERT_NE(merge, nullptr);
    ASSERT_TRUE(ClickControl(merge->FindControl(L"btnCannel")));
  });
  askedAnswered(0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NONE_FACE_MERGE_TIP"));
  EXPECT_TRUE(hub().main().faceMerges.empty());
  // No modal answer is queued here, since a failed question must not open the dialog, even though
  // the fake still holds two look-alikes.
  askedAnswered(5);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FACE_LIKE_FAIL"));
}

TEST_F(FrontdeskFaceShopTest, TheMemberDialogChecksInOrderAndShowsTheServiceRefusalForThreeSeconds) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  // The nodes become usable as a tree only after BuildTree. Store 2001 has to be among them,
  // because the dialog is opened for that store.
  cache->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
  cache->AddNode(MakeOrgNodeRecord(1, 2001, 2, "North"));
  cache->BuildTree();
  SdkFaceUserVipParam param{};
  param.store_id = 2001;
  vexbase::CopyToField("FU1", param.user_id, sizeof(param.user_id));
  param.sex = 0;
  param.age = 30;
  CFaceVipDlg dialog(param, 11);
  ASSERT_TRUE(dialog.Create(host_->GetHWND(), L"vip", WS_POPUP, 0));
  dialog.ShowWindow(true);
  ui().Pump();
  EXPECT_TRUE(dynamic_cast<DirectUICore::COptionUI*>(dialog.FindControl(L"chkW"))->IsSelected());
  EXPECT_EQ(dialog.FindControl(L"EditFaceAge")->GetText(), L"30");
  EXPECT_FALSE(dialog.FindControl(L"btnOk")->IsEnabled());
  ASSERT_TRUE(ui().Type(L"EditFaceName", L"Ann"));
  // Ten digits, so the length alone is wrong here. Type appends, so the next "1" makes it
  // 12800000101, which has the right length and still fails on its prefix.
  ASSERT_TRUE(ui().Type(L"EditFacePhone", L"1280000010"));
  EXPECT_TRUE(dialog.FindControl(L"lbPhoneTip")->IsVisible());
  ASSERT_TRUE(ui().Type(L"EditFacePhone", L"1"));
  EXPECT_TRUE(dialog.FindControl(L"lbPhoneTip")->IsVisible()) << "12... is no mobile number";
  // Cleared first, because typing would add to the refused number.
  dialog.FindControl(L"EditFacePhone")->SetText(L"");
  ASSERT_TRUE(ui().Type(L"EditFacePhone", L"13800000101"));
  EXPECT_FALSE(dialog.FindControl(L"lbPhoneTip")->IsVisible());
  EXPECT_FALSE(dialog.FindControl(L"btnOk")->IsEnabled()) << "the card number is still missing";
  ASSERT_TRUE(ui().Type(L"EditFaceVip", L"C-77"));
  EXPECT_TRUE(dialog.FindControl(L"btnOk")->IsEnabled());
  ASSERT_TRUE(ui().Type(L"EditFaceBirth", L"1990-05-07"));
  // Clicking another field takes the focus away from the birthday, and the typed date has to
  // survive that.
  ASSERT_TRUE(ui().Click(L"EditFaceName"));
  EXPECT_EQ(dialog.FindControl(L"EditFaceBirth")->GetText(), L"1990-05-07") << "a typed year-month-day stays";

  auto* stores = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"cbFaceStore"));
  // Entry 0 is the prompt to select a store and entry 1 is North. OK was enabled earlier without a
  // choice being made, so the dialog had already selected the customer's own store.
  stores->SelectItem(0);
  EXPECT_FALSE(dialog.FindControl(L"btnOk")->IsEnabled()) << "back to select store";
  stores->SelectItem(1);
  EXPECT_TRUE(dialog.FindControl(L"btnOk")->IsEnabled());

  ASSERT_TRUE(ui().Click(L"btnOk"));
  ASSERT_EQ(hub().main().vipRequests.size(), 1u);
  const SdkFaceUserVipParam sent = hub().main().vipRequests[0];
  EXPECT_EQ(sent.store_id, 2001);
  EXPECT_EQ(vexbase::FieldText(sent.realname), "Ann");
  EXPECT_EQ(vexbase::FieldText(sent.mobile), "13800000101");
  EXPECT_EQ(vexbase::FieldText(sent.vipcard), "C-77");
  EXPECT_EQ(vexbase::FieldText(sent.birthday), "1990-05-07");
  EXPECT_EQ(vexbase::FieldText(sent.info), "") << "an untouched remark sends nothing";
  // The dialog is still open after OK and waits for the service's answer, with its handle held in
  // the app context.
  EXPECT_EQ(GetAppContext()->hFaceVipDlg, dialog.GetHWND());

  struct Refusal {
    int code;
    const char* key;
  };
  // The number in a text key is not the service's code: 386 shows the text ending in 318 and 387
  // the one ending in 319. A code without a text of its own, here 5, falls back to the general
  // failure.
  for (const Refusal& refusal : {Refusal{386, "STRING_ERR_DESC_GNP_318"}, Refusal{387, "STRING_ERR_DESC_GNP_319"},
                                 Refusal{5, "STRING_FACE_ADD_VIP_FAIL"}}) {
    ::SendMessageW(dialog.GetHWND(), WM_UI_FACE_VIP_SET, refusal.code, 0);
    EXPECT_EQ(dialog.FindControl(L"lbVipTip")->GetText(), LangText(refusal.key)) << refusal.code;
    EXPECT_EQ(dialog.FindControl(L"EditFaceName")->GetText(), L"Ann") << "the form is kept";
    // The hint clears itself after three seconds. Advancing the time also leaves the field empty
    // for the next refusal, so an old text can't pass for a new one.
    ui().Advance(3000);
    EXPECT_EQ(dialog.FindControl(L"lbVipTip")->GetText(), L"");
  }
  EXPECT_EQ(LangText("STRING_ERR_DESC_GNP_318"), L"mobile number exist");
  // The dialog is a local object, so its window has to go before the object does.
  DestroyWindow(dialog.GetHWND());
}

TEST_F(FrontdeskFaceShopTest, AGuideWithoutAPictureIsChosenByItsOwnTile) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  cache->AddNode(MakeOrgNodeRecord(0, 2, 1, "Company"));
  cache->AddNode(MakeOrgNodeRecord(1, 2001, 2, "North"));
  cache->BuildTree();
  // The third guide has neither a name nor a picture. The tile must still show something, "-", and
  // must still be clickable.
  const char* names[] = {"Gina", "Hal", "", "Ivy"};
  for (int i = 0; i < 4; ++i) {
    SdkFaceUserGuideInfo guide{};
    guide.store_id = 2001;
    vexbase::CopyToField("G30" + std::to_string(i), guide.user_id, sizeof(guide.user_id));
    vexbase::CopyToField(names[i], guide.name, sizeof(guide.name));
    if (i != 2) vexbase::CopyToField("https://pictures.test/g" + std::to_string(i) + ".jpg", guide.img_url, sizeof(guide.img_url));
    hub().main().faceGuides.push_back(guide);
  }
  CFaceGuideDlg dialog(2001, "FU1");
  ASSERT_TRUE(dialog.Create(host_->GetHWND(), L"guide", WS_POPUP, 0));
  dialog.ShowWindow(true);
  LayOut(dialog);
  EXPECT_EQ(dialog.FindControl(L"lbStore")->GetText(), L"North");
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"ttFaceGuide"));
  ASSERT_EQ(tiles->GetCount(), 4);
  EXPECT_EQ(dialog.Selected(), 0);
  // A row is 190 high, so the fourth tile lies one row below the first.
  EXPECT_EQ(tiles->GetItemAt(3)->GetY(), tiles->GetItemAt(0)->GetY() + 190) << "four guides make two rows";
  auto* third = dynamic_cast<DirectUICore::CContainerUI*>(tiles->GetItemAt(2));
  EXPECT_EQ(third->FindSubControl(L"lbPicItemName")->GetText(), L"-");
  ASSERT_TRUE(ui().ClickAt(dialog.GetPaintManager(), FaceShopCentre(third->FindSubControl(L"picItemFace"))));
  EXPECT_EQ(dialog.Selected(), 2) << "the clicked guide, never the first tile";
  ASSERT_TRUE(ClickControl(dialog.FindControl(L"btnOk")));
  ASSERT_EQ(hub().main().guideBindings.size(), 1u);
  // Ids are "G30" plus the index, so index 2 must send G302. The member id is the one given to the
  // constructor.
  EXPECT_EQ(vexbase::FieldText(hub().main().guideBindings[0].user_id), "G302");
  EXPECT_EQ(vexbase::FieldText(hub().main().guideBindings[0].member_id), "FU1");
}

TEST_F(FrontdeskFaceShopTest, TagButtonsTakeTheirMeasuredWidthAndOkSendsTheCustomersTags) {
  // One letter stays under the smallest button width and 60 times "W" goes over the largest, so
  // the row layout is tested with both limits, 79 and 175.
  hub().main().companyFaceTags = {FaceShopTag("", 5, "A"), FaceShopTag("", 6, "B"), FaceShopTag("", 7, "C"),
                                  FaceShopTag("", 8, std::string(60, 'W').c_str())};
  SdkFaceUserDetailInfo detail{};
  vexbase::CopyToField("FU1", detail.id, sizeof(detail.id));
  CFaceTagDlg dialog;
  dialog.SetFaceTags(detail, {});
  ASSERT_TRUE(dialog.Create(host_->GetHWND(), L"tags", WS_POPUP, 0));
  dialog.ShowWindow(true);
  ui().Pump();
  auto* company = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"vtFaceAllTag"));
  ASSERT_EQ(company->GetCount(), 2) << "three short tags share a row, the long one starts the next";
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(company->GetItemAt(0));
  ASSERT_EQ(row->GetCount(), 3);
  EXPECT_EQ(row->GetItemAt(0)->GetFixedWidth(), 79);
  EXPECT_EQ(dynamic_cast<DirectUICore::CContainerUI*>(company->GetItemAt(1))->GetItemAt(0)->GetFixedWidth(), 175);

  ASSERT_TRUE(ClickControl(dialog.FindControl(L"btnOk")));
  // With no tag chosen OK sends nothing and the dialog stays usable, as the rest of the test goes
  // on with it.
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_INPUT_TAG_TIP")) << "no tag: the hint";
  EXPECT_TRUE(hub().main().faceTagRequests.empty());

  LayOut(dialog);
  // B is clicked twice to show that a tag the customer has already is not added again.
  ASSERT_TRUE(ui().ClickAt(dialog.GetPaintManager(), FaceShopCentre(row->GetItemAt(1))));
  ASSERT_TRUE(ui().ClickAt(dialog.GetPaintManager(), FaceShopCentre(row->GetItemAt(1))));
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ASSERT_TRUE(ui().Type(L"EditFaceTag", L"Weekend"));
    ASSERT_TRUE(ui().Click(L"btnOk"));
  });
  ASSERT_TRUE(ui().Click(L"btnFaceUserTag"));
  ASSERT_EQ(dialog.SubjectTags().size(), 3u) << "the add entry, B once, the typed tag";
  // The add entry is part of SubjectTags but not of the ids or the request. B contributes 6, and
  // the typed name contributes 0 because it has no number yet.
  EXPECT_EQ(dialog.SubjectTagIds(), "6,0");
  ASSERT_TRUE(ClickControl(dialog.FindControl(L"btnOk")));
  ASSERT_EQ(hub().main().faceTagRequests.size(), 1u);
  const std::vector<SdkFaceTagItem>& sent = hub().main().faceTagRequests[0];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(vexbase::FieldText(sent[0].id), "FU1");
  EXPECT_EQ(vexbase::FieldText(sent[1].tag_name), "Weekend");
  EXPECT_EQ(sent[1].tag_id, 0) << "a new name is created by the service";
}

// The plate counterpart of FaceShopTag: `id` holds the record the tag is bound to, such as "R1",
// or "" for a tag in the company's list.
SdkCheliuTagInfo FaceShopPlateTag(const char* record, int id, const char* name) {
  SdkCheliuTagInfo tag{};
  vexbase::CopyToField(record, tag.id, sizeof(tag.id));
  tag.tag_id = id;
  vexbase::CopyToField(name, tag.tag_name, sizeof(tag.tag_name));
  return tag;
}

// The first button of a tag area (rows of buttons) whose text is `text`.
DirectUICore::CControlUI* FaceShopTagButton(DirectUICore::CAppWindow& dialog, const wchar_t* area,
                                            const std::wstring& text) {
  // Company tags carry a "+" before their name and the subject's own do not, so callers look for
  // "+Van" in one area and "Van" in the other. An unknown area gives null, like a missing text.
  // Look the button up again after the tags change, since the areas are then filled anew.
  auto* rows = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(area));
  for (int r = 0; rows && r < rows->GetCount(); ++r) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(r));
    for (int i = 0; row && i < row->GetCount(); ++i) {
      if (row->GetItemAt(i)->GetText() == text) return row->GetItemAt(i);
    }
  }
  return nullptr;
}

// The delete badges: over a customer's tag the badge sits on the tag's
// top-right corner and removes it; company tags have none in face mode. In
// plate mode a company tag's badge asks the service, and its confirmation
// takes the tag out of both areas.
TEST_F(FrontdeskFaceShopTest, DeleteBadgesSitOnTheirTagAndPlateDeletionsWaitForTheService) {
  hub().main().companyFaceTags = {FaceShopTag("", 5, "A"), FaceShopTag("", 6, "B")};
  SdkFaceUserDetailInfo detail{};
  vexbase::CopyToField("FU1", detail.id, sizeof(detail.id));
  CFaceTagDlg faces;
  faces.SetFaceTags(detail, {FaceShopTag("FU1", 5, "A")});
  ASSERT_TRUE(faces.Create(host_->GetHWND(), L"tags", WS_POPUP, 0));
  faces.ShowWindow(true);
  LayOut(faces);
  DirectUICore::CControlUI* own = FaceShopTagButton(faces, L"vtFaceUserTag", L"A");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetName(), L"btnFaceUserTagMove");
  DirectUICore::CControlUI* userBadge = faces.FindControl(L"btnFaceUserDel");
  DirectUICore::CControlUI* allBadge = faces.FindControl(L"btnFaceAllDel");
  // Company tags are shared by all customers, so hovering one in face mode must not offer to
  // delete it.
  ASSERT_TRUE(HoverControl(FaceShopTagButton(faces, L"vtFaceAllTag", L"+B")));
  EXPECT_FALSE(allBadge->IsVisible()) << "no company badge in face mode";
  ASSERT_TRUE(HoverControl(own));
  // The badge is placed when the hover shows it, so its position can be compared with the tag's
  // only after another layout.
  LayOut(faces);
  ASSERT_TRUE(userBadge->IsVisible());
  EXPECT_EQ(userBadge->GetPos().right, own->GetPos().right);
  EXPECT_EQ(userBadge->GetPos().top, own->GetPos().top);
  EXPECT_EQ(userBadge->GetPos().right - userBadge->GetPos().left, 12);
  ASSERT_TRUE(ClickControl(userBadge));
  EXPECT_FALSE(userBadge->IsVisible());
  ASSERT_EQ(faces.SubjectTags().size(), 1u) << "only the add entry is left";
  EXPECT_EQ(FaceShopTagButton(faces, L"vtFaceUserTag", L"A"), nullptr);
  DestroyWindow(faces.GetHWND());

  hub().main().plateTags = {FaceShopPlateTag("", 12, "Regular"), FaceShopPlateTag("", 40, "Van")};
  hub().main().plateBindings = {FaceShopPlateTag("R1", 40, "Van")};
  int changed = 0;
  CFaceTagDlg plates;
  ASSERT_NO_FATAL_FAILURE(OpenPlateTags(plates, &changed));
  LayOut(plates);
  DirectUICore::CControlUI* van = FaceShopTagButton(plates, L"vtFaceAllTag", L"+Van");
  ASSERT_NE(van, nullptr);
  DirectUICore::CControlUI* badge = plates.FindControl(L"btnFaceAllDel");
  ASSERT_TRUE(HoverControl(van));
  ASSERT_TRUE(badge->IsVisible());
  // One badge serves whichever tag is hovered, so it has to remember the id of the tag that the
  // click will delete.
  EXPECT_EQ(badge->GetTag(), 40u) << "the company badge holds the tag id";
  ASSERT_TRUE(ClickControl(badge));
  EXPECT_TRUE(hub().Called("HubletMain.DelCheliuTag"));
  EXPECT_TRUE(badge->IsVisible()) << "the badge stays until the answer";
  EXPECT_NE(FaceShopTagButton(plates, L"vtFaceUserTag", L"Van"), nullptr) << "nothing leaves before the answer";

  // The fake's company list loses the tag before the confirmation is delivered, as it would at the
  // service. In the message, 0 is the success code and 40 is the id of the deleted tag.
  hub().main().plateTags = {FaceShopPlateTag("", 12, "Regular")};
  ::SendMessageW(plates.GetHWND(), WM_UI_CAR_TAG_DELETED, 0, 40);
  ui().Pump();
  EXPECT_FALSE(badge->IsVisible());
  EXPECT_EQ(FaceShopTagButton(plates, L"vtFaceAllTag", L"+Van"), nullptr);
  EXPECT_EQ(FaceShopTagButton(plates, L"vtFaceUserTag", L"Van"), nullptr);
  EXPECT_NE(FaceShopTagButton(plates, L"vtFaceAllTag", L"+Regular"), nullptr);
  EXPECT_EQ(changed, 1);
  DestroyWindow(plates.GetHWND());
}

TEST_F(FrontdeskFaceShopTest, PlateTagAnswersShowTheirTexts) {
  int changed = 0;
  CFaceTagDlg dialog;
  ASSERT_NO_FATAL_FAILURE(OpenPlateTags(dialog, &changed));
  EXPECT_EQ(GetAppContext()->hFaceTagDlg, dialog.GetHWND());
  struct Answer {
    UINT message;
    int code;
    std::wstring text;
  };
  // The text depends on the message as well as the code: adding has its own texts for 389 and 390,
  // deleting has one for 388, and binding answers 7 with its general failure.
  for (const Answer& answer : {Answer{WM_UI_CAR_TAG_ADDED, 389, LangText("STRING_ADD_CARTAG_EXIST")},
                               Answer{WM_UI_CAR_TAG_ADDED, 390, LangText("STRING_PLATE_TAG_TOO_LONG")},
                               Answer{WM_UI_CAR_TAG_DELETED, 388, LangText("STRING_DEL_CARTAG_EXIST")},
                               Answer{WM_UI_CAR_TAG_BOUND, 7, LangText("STRING_BIND_CAR_TAG_FAIL")}}) {
    ::SendMessageW(dialog.GetHWND(), answer.message, answer.code, 0);
    ui().Pump();
    EXPECT_EQ(ui().Text(L"note"), answer.text) << answer.code;
  }
  // None of the refusals changed anything, so the caller must not be told to refresh.
  EXPECT_EQ(changed, 0);
  ::SendMessageW(dialog.GetHWND(), WM_UI_CAR_TAG_DELETED, 0, 9);
  EXPECT_EQ(changed, 1) << "a deleted company tag tells the caller";
  DestroyWindow(dialog.GetHWND());
}

}  // namespace
