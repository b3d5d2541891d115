// An inspection saved with new pictures: they are uploaded to the
// simulator's storage first and then listed by their stored addresses.
#include <json/json.h>

#include <cstring>

#include "transport/http_transport.h"
#include "upload_fixture.h"

namespace {

ExamPicture NewPicture(int itemId, const std::string& name, const std::string& path, size_t size) {
  ExamPicture picture;
  picture.nItemId = itemId;
  picture.nFileSize = static_cast<int32_t>(size);
  picture.nDeviceAutoId = 88;
  picture.nChannelId = 2;
  std::strcpy(picture.achFileName, name.c_str());
  std::strcpy(picture.achLocalPath, path.c_str());
  return picture;
}

// Holds the exam, template and items together, because the save call takes a pointer to each; the
// tests keep one object alive until the result has arrived.
struct SaveInput {
  SdkStoreExamInfo exam{};
  ExamTemplateInfo info{};
  std::vector<SdkExamItem> items;
};

SaveInput AddOfStore301() {
  SaveInput input;
  input.exam.nStoreId = 301;
  input.exam.nAuditStatus = 1;
  input.exam.bWithExamineTimes = 1;  // a template chosen on its own
  input.info.nTemplateId = 1001;
  std::strcpy(input.info.achHash, "md5-1001");
  SdkExamItem item{};
  // The pictures below carry this same item id, which is how they come to be listed under this
  // item.
  item.nItemId = 100100;
  item.nCategoryId = 10010;
  item.fScore = 4.0f;
  input.items = {item};
  return input;
}

using ApigateUploadSave = UploadTest;

// Of three pictures two are new and one is already known to the service by its id. Only the new
// ones are uploaded, yet all three are listed, in the order they were given, with the known one
// between the two addresses.
TEST_F(ApigateUploadSave, NewPicturesAreUploadedThenListedByTheirStoredAddress) {
  const std::string first = PictureBytes(64 * 1024, 1);
  const std::string second = PictureBytes(3000, 2);
  // This path leads nowhere, so the save can succeed only if a picture with an id is not read from
  // disk.
  ExamPicture held = NewPicture(100100, "held.jpg", "/nowhere/held.jpg", 10);
  held.nPicId = 777;
  const std::vector<ExamPicture> pictures = {
      NewPicture(100100, "front door.jpg", PictureFile("a.jpg", first), first.size()), held,
      NewPicture(100100, "shelf.jpg", PictureFile("b.jpg", second), second.size())};
  const SaveInput input = AddOfStore301();
  ASSERT_EQ(Sdk_Create_Store_Exam(&input.exam, &input.info, &input.items, &pictures, nullptr), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_CREATE_STORE_EXAM));
  ASSERT_EQ(NoticesOf(SDKMSG_CREATE_STORE_EXAM).size(), 1u);
  EXPECT_EQ(NoticesOf(SDKMSG_CREATE_STORE_EXAM)[0].Result().nCode, 0);

  // The journal: configuration, the two uploads, then the save.
  const auto config = Sent("/other/upai_config", 14);
  const auto puts = StorageRequests("PUT");
  const auto adds = Sent("/store/examine/add");
  // One configuration serves both uploads; it is not fetched again for each picture.
  ASSERT_EQ(config.size(), 1u);
  ASSERT_EQ(puts.size(), 2u);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_LT(config[0].sequence, puts[0].sequence);
  // The second upload must come before the form, since the form carries the addresses that both
  // uploads produced.
  EXPECT_LT(puts[1].sequence, adds[0].sequence);
  EXPECT_TRUE(puts[0].request.body == first);
  EXPECT_TRUE(puts[1].request.body == second);

  Json::Value items;
  // The items travel as JSON text inside one form field, so the field is taken from the request
  // first and then parsed.
  ASSERT_TRUE(Json::Reader().parse(adds[0].request.Value("items"), items));
  const Json::Value& list = items[0]["pic_list"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["url"].asString(), StorageBase() + puts[0].request.path);
  EXPECT_EQ(list[1]["examine_pic_id"].asInt64(), 777);
  EXPECT_EQ(list[2]["url"].asString(), StorageBase() + puts[1].request.path);
  std::string fetched;
  ASSERT_EQ(HttpGet(list[0]["url"].asString(), fetched, false), 0);
  EXPECT_TRUE(fetched == first);
}

// A save whose picture cannot be stored ends before the form is sent, so no exam is created with a
// picture missing. The call itself still returns 0; the failure arrives in the notice, as code 246
// without an extra record.
TEST_F(ApigateUploadSave, StorageThatRefusesStopsTheSaveBeforeTheForm) {
  const std::string bytes = PictureBytes(1000, 5);
  const std::vector<ExamPicture> pictures = {NewPicture(100100, "a.jpg", PictureFile("a.jpg", bytes), bytes.size())};
  // The path is a wildcard because the test does not choose the stored name and so cannot name the
  // route in advance.
  sim_.InjectFault({cloudsim::kStorageService, "PUT", "*"}, cloudsim::Fault::Refuse());
  const SaveInput input = AddOfStore301();
  ASSERT_EQ(Sdk_Create_Store_Exam(&input.exam, &input.info, &input.items, &pictures, nullptr), 0);
  ASSERT_TRUE(WaitFor(SDKMSG_CREATE_STORE_EXAM));
  ASSERT_EQ(NoticesOf(SDKMSG_CREATE_STORE_EXAM).size(), 1u);
  EXPECT_EQ(NoticesOf(SDKMSG_CREATE_STORE_EXAM)[0].Result().nCode, 246);
  EXPECT_TRUE(NoticesOf(SDKMSG_CREATE_STORE_EXAM)[0].extra.empty());
  EXPECT_TRUE(Sent("/store/examine/add").empty());
}

}  // namespace
