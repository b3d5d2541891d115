// Pictures of check rows with temporary JPEG files and a fake download on
// the shared picture queue: the slots and add buttons, the row lookups,
// readiness before saving, evidence of failed items and the tiles leaving
// the queue before their rows go.
#include <vexor/base/folders.h>
#include <vexor/gfx/picture.h>

#include <condition_variable>
#include <functional>
#include <filesystem>
#include <mutex>

#include "inspection/check_list/check_pic_tile.h"
#include "testkit/real_time_pump.h"
#include "inspection/tests/check_list_fixture.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

using DirectUICore::Node;
using inspection::CCheckPicTileUI;

// This is the longest a test waits for the loader, passed to the pump in WaitUntil.
constexpr int kPictureWaitMs = 10000;

class FrontdeskCheckListPicturesTest : public CheckListTest {
 protected:
  // Tiles are numbered from 1, so Tile(row, 6) looks up "ExamPic6", the last slot.
  CCheckPicTileUI* Tile(Node* row, int n) {
    return inspection::RowControl<CCheckPicTileUI>(row, (L"ExamPic" + std::to_wstring(n)).c_str());
  }
  // The files are p0.jpg, p1.jpg and so on, so a second call within one test would write the same
  // names again.
  std::vector<ExamItemPicture> Pictures(int count) {
    std::vector<ExamItemPicture> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back(LocalPicture(WriteJpeg("p" + std::to_string(i) + ".jpg")));
    return pictures;
  }
  bool WaitUntil(const std::function<bool()>& done) {
    return PumpUntilRealTime([&] { return done(); }, kPictureWaitMs);
  }
};

TEST_F(FrontdeskCheckListPicturesTest, SlotsAndAddButtonsFollowTheRowsList) {
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g"), {ScoredItem(1, L"a", L"1", L"5")}}});
  std::vector<ExamItemPicture> six = Pictures(6);
  // The id needs more than 32 bits: cut to 32 it would read 0x34567890, and the tag check below
  // would fail.
  six[5].pictureId = 0x1234567890LL;
  six[5].pictureValue1 = 17;
  six[5].pictureKind = 2;
  list().SetRowPictures(rows[0], six);
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnLocalImportImage"));
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnOnlineCaptureImage"));
  // The button's second tag (index 1) holds the row's picture count. It reads 6 here and 5 after
  // the removal below.
  EXPECT_EQ(TagIn(rows[0], L"BtnLocalImportImage", 1), 6u);
  EXPECT_EQ(Tile(rows[0], 6)->GetTag(), 0x1234567890ULL);
  EXPECT_EQ(Tile(rows[0], 6)->GetOwnerId(), 17);
  EXPECT_EQ(Tile(rows[0], 6)->GetPictureKind(), 2);
  EXPECT_TRUE(Tile(rows[0], 6)->HoldsPicture());
  EXPECT_TRUE(VisibleIn(rows[0], L"BtnHaveCheck"));
  // RemoveRowPicture takes a row id, not a node, and the import button carries that id in its
  // first tag.
  const int rowId = static_cast<int>(TagIn(rows[0], L"BtnLocalImportImage"));
  // Positions run from 1 to the picture count, so 0 and 7 lie just outside and must leave all six
  // pictures in place.
  for (int position : {0, 7}) {
    list().RemoveRowPicture(rowId, position);
    EXPECT_EQ(list().RowPictures(rows[0])->size(), 6u) << position;
  }
  // Position 3 is six[2]. The later pictures move up, so six[3] lands at index 2 and in tile 3,
  // slot 6 falls empty, and with five pictures the add buttons come back.
  list().RemoveRowPicture(rowId, 3);
  ASSERT_EQ(list().RowPictures(rows[0])->size(), 5u);
  EXPECT_EQ(list().RowPictures(rows[0])->at(2).localPath, six[3].localPath);
  EXPECT_TRUE(VisibleIn(rows[0], L"BtnLocalImportImage"));
  EXPECT_EQ(TagIn(rows[0], L"BtnOnlineCaptureImage", 1), 5u);
  EXPECT_FALSE(VisibleIn(rows[0], L"vLayoutRealPage6"));
  EXPECT_FALSE(Tile(rows[0], 6)->HoldsPicture());
  EXPECT_EQ(Tile(rows[0], 3)->GetUserData(), six[3].localPath);
  // A video by address only (upper-case suffix), and a picture without
  // content that keeps its slot hidden.
  list().SetRowPictures(rows[0], {UrlPicture(L"https://pics.example/walk.MP4", L"walk.mp4"), ExamItemPicture{}});
  EXPECT_TRUE(VisibleIn(rows[0], L"btnVideoOk1"));
  EXPECT_EQ(inspection::RowControl(rows[0], L"btnVideoOk1")->GetUserData(), L"https://pics.example/walk.MP4");
  EXPECT_EQ(Tile(rows[0], 1)->GetFilePath(), L"https://pics.example/walk.MP4");
  EXPECT_FALSE(VisibleIn(rows[0], L"vLayoutRealPage2"));
  // A video given by address is ready though nothing was downloaded.
  EXPECT_TRUE(list().ArePicturesDownloaded());
  EXPECT_TRUE(list().ArePicturesReady());
}

TEST_F(FrontdeskCheckListPicturesTest, RowsAreFoundByIdByKeysAndGroupIdAndForgottenAfterARefill) {
  // Both groups share the name "same" and the item key "a", so only the group id can tell the two
  // rows apart.
  std::vector<Node*> rows = Fill(inspection::kCheckScored,
                                 {{CheckGroup(5, L"same"), {ScoredItem(1, L"a", L"1", L"5")}},
                                  {CheckGroup(6, L"same"), {ScoredItem(2, L"a", L"1", L"5")}}});
  EXPECT_EQ(list().FindItemRow(L"same", L"a", 6), rows[1]);
  EXPECT_EQ(list().FindItemRow(L"same", L"a", 5), rows[0]);
  // Name and key both match here, but no group has id 7. The id is a condition of the lookup, not
  // just a tie-breaker.
  EXPECT_EQ(list().FindItemRow(L"same", L"a", 7), nullptr);
  EXPECT_EQ(list().FindItemRow(L"same", L"b", 5), nullptr);
  EXPECT_FALSE(list().IsKnownRow(nullptr));
  EXPECT_TRUE(list().IsKnownRow(rows[1]));
  EXPECT_EQ(list().FindRowByIndex(1), rows[1]);
  Fill(inspection::kCheckScored, {{CheckGroup(5, L"same"), {ScoredItem(1, L"a", L"1", L"5"), ScoredItem(2, L"b", L"1", L"5")}}});
  // The ids of the first fill name no row of the second, and a refresh by
  // such an id changes nothing.
  EXPECT_EQ(list().FindRowByIndex(0), nullptr);
  EXPECT_EQ(list().FindRowByIndex(1), nullptr);
  EXPECT_EQ(list().RefreshGroupScore(1), 0);
  list().MarkRowChecked(1);
  list().RemoveRowPicture(1, 1);
  // Row ids run on over a refill and do not restart at 0, so an id kept from an earlier fill can't
  // hit a new row. The id before NextRowId is the last one given out.
  EXPECT_NE(list().FindRowByIndex(list().NextRowId() - 1), nullptr);
}

TEST_F(FrontdeskCheckListPicturesTest, AServiceFileNameStaysInThePictureFolderAndTheDownloadIsAwaited) {
  // The fake download uses these locals by reference, so they must outlive its last call.
  std::mutex gateLock;
  std::condition_variable gateChanged;
  bool open = false;
  std::vector<std::string> asked;
  // The request is recorded before the wait, and the wait releases the mutex, so the test can look
  // at asked while the download is still held. The result is 1 for a saved file and 0 for a
  // failure.
  PicLoadQueue::Get().SetDownloader([&](const char* url, const char* localPath) {
    std::unique_lock<std::mutex> hold(gateLock);
    asked.push_back(std::string(url) + " -> " + localPath);
    gateChanged.wait(hold, [&] { return open; });
    return vexgfx::Picture(40, 30, 0xFF22AA44).SaveJpeg(localPath) ? 1 : 0;
  });
  ExamItemInfo item = ScoredItem(1, L"a", L"1", L"5");
  // The name mixes both kinds of separator with parent steps, so a cleanup that handled only one
  // kind would let a step through.
  item.pictures.push_back(UrlPicture(L"https://pics.example/exam/shelf.jpg", L"../../outside/..\\shelf.jpg"));
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g"), {item}}});
  CCheckPicTileUI* tile = Tile(rows[0], 1);
  const std::string local = vexbase::WideToUtf8(tile->GetUserData());
  const std::string folder = CKeepPicUI::PictureFolder();
  ASSERT_FALSE(folder.empty());
  // The local path has to begin with the picture folder, and what follows must be a single plain
  // name.
  EXPECT_EQ(local.substr(0, folder.size()), folder);
  EXPECT_TRUE(vexbase::IsSafeComponent(local.substr(folder.size())));
  // Filling the rows already queued the picture. The loader starts only below, so the task is
  // certain to be still waiting here.
  EXPECT_TRUE(PicLoadQueue::Get().HasTask(tile->Ticket()));
  EXPECT_FALSE(list().ArePicturesDownloaded());
  EXPECT_FALSE(list().ArePicturesReady());
  PicLoadQueue::Get().StartLoader();
  // Once asked has an entry the loader is inside the fake download and held at the gate. Only then
  // does writing the older copy test a file that appears during a fetch.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> hold(gateLock);
    return !asked.empty();
  }));
  // An older copy appears while the loader still fetches: downloaded, but
  // not ready.
  ASSERT_TRUE(vexgfx::Picture(8, 8, 0xFF000000).SaveJpeg(local));
  EXPECT_TRUE(list().ArePicturesDownloaded());
  EXPECT_FALSE(list().ArePicturesReady());
  {
    // The flag changes under the mutex, so the change can't slip in between the downloader's check
    // of it and its sleep and leave the wake-up unheard.
    std::lock_guard<std::mutex> hold(gateLock);
    open = true;
  }
  gateChanged.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return list().ArePicturesReady(); }));
  // The tile shows its picture in a step of its own, so this gets a separate wait after the list
  // reports ready.
  EXPECT_TRUE(WaitUntil([&] { return tile->GetBkImage() == vexbase::Utf8ToWide(local); }));
  // From here asked is read without the lock, which needs the loader to have stopped.
  PicLoadQueue::Get().StopLoader();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front(), "https://pics.example/exam/shelf.jpg -> " + local);
}

TEST_F(FrontdeskCheckListPicturesTest, FailedItemsCountOnlyWithAPictureThatOpens) {
  // This item has a picture that opens but lost no points, so it is no failed item.
  ExamItemInfo full = ScoredItem(2, L"full", L"5.00", L"5.00");
  full.pictures.push_back(LocalPicture(WriteJpeg("full.jpg")));
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g"), {full}}});
  EXPECT_FALSE(list().HasFailedItemWithEvidence(nullptr));
  rows = Fill(inspection::kCheckPassFail, {{CheckGroup(1, L"g"), {PassFailItem(1, L"a", L"0"), PassFailItem(2, L"b", L"1")}}});
  EXPECT_FALSE(list().HasFailedItemWithEvidence(nullptr));
  list().SetRowPictures(rows[0], {LocalPicture(TempFolder() + "missing.jpg")});
  EXPECT_FALSE(list().HasFailedItemWithEvidence(nullptr));
  // One picture that opens is enough, even behind one that is missing.
  list().SetRowPictures(rows[0], {LocalPicture(TempFolder() + "missing.jpg"), LocalPicture(WriteJpeg("a.jpg"))});
  EXPECT_TRUE(list().HasFailedItemWithEvidence(nullptr));
  // With nullptr the whole list is searched; with a node only that row counts, and rows[1] passed.
  EXPECT_TRUE(list().HasFailedItemWithEvidence(rows[0]));
  EXPECT_FALSE(list().HasFailedItemWithEvidence(rows[1]));
}

TEST_F(FrontdeskCheckListPicturesTest, TilesLeaveTheQueueBeforeTheirRowsGo) {
  ExamItemInfo item = ScoredItem(1, L"a", L"1", L"5");
  item.pictures.push_back(UrlPicture(L"https://pics.example/a.jpg", L"a.jpg"));
  item.pictures.push_back(UrlPicture(L"https://pics.example/b.jpg", L"b.jpg"));
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"g"), {item}}});
  // The loader is never started in this test, so a task can only leave the queue because its tile
  // was taken out.
  const uint64_t first = Tile(rows[0], 1)->Ticket();
  const uint64_t second = Tile(rows[0], 2)->Ticket();
  ASSERT_TRUE(PicLoadQueue::Get().HasTask(first));
  ASSERT_TRUE(PicLoadQueue::Get().HasTask(second));
  list().DetachPictureTiles();
  EXPECT_FALSE(PicLoadQueue::Get().HasTask(first));
  EXPECT_FALSE(PicLoadQueue::Get().HasTask(second));
  list().SetRowPictures(rows[0], item.pictures);
  // The tile queues again under the ticket it had before it was detached.
  ASSERT_TRUE(PicLoadQueue::Get().HasTask(first));
  // No detach comes first this time: removing the rows has to clear their tasks by itself.
  list().RemoveAllRows();
  EXPECT_EQ(PicLoadQueue::Get().Count(), 0u);
  EXPECT_EQ(list().GetCount(), 0);
}

}  // namespace
