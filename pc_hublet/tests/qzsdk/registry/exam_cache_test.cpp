// The inspection cache: templates replaced with their item lists, the page
// counters, the first and last template of a task, and the binding to one
// account.
#include <gtest/gtest.h>

#include <cstring>

#include "modules/qzsdk/registry/exam_cache.h"

namespace {

ExamTemplateInfo Template(int32_t taskId, int32_t templateId, int32_t type) {
  ExamTemplateInfo info{};
  // The task id is stored as the owner id, which is the field the lookups by task go by.
  info.nOwnerId = taskId;
  info.nTemplateId = templateId;
  info.nValueType = type;
  return info;
}

SdkExamItem TemplateItem(int32_t templateId) {
  SdkExamItem item{};
  item.nTemplateId = templateId;
  return item;
}

TEST(ExamCache, ATemplateComingAgainReplacesTheOldAndDropsBothItemListsOfItsId) {
  ExamCache cache;
  cache.AddExamTemplate(Template(61, 1001, 1));
  cache.AddTemplateItem(TemplateItem(1001));
  cache.AddTemplateItem2(TemplateItem(1001));
  // An item of another template, to show that the replacement below clears by template id and does
  // not empty the whole list.
  cache.AddTemplateItem(TemplateItem(1002));
  cache.AddExamTemplate(Template(61, 1001, 3));
  ASSERT_EQ(cache.Templates().size(), 1u);
  EXPECT_EQ(cache.Templates()[0].nValueType, 3);
  EXPECT_TRUE(cache.TemplateItems(1001).empty());
  EXPECT_TRUE(cache.TemplateItems2(1001).empty());
  EXPECT_EQ(cache.TemplateItems(1002).size(), 1u);
}

TEST(ExamCache, ATasksFirstTemplateGivesTypeAndFlagAndItsLastTheTemplate) {
  ExamCache cache;
  cache.AddExamTemplate(Template(61, 1001, 1));
  cache.AddExamTemplate(Template(61, 1002, 3));
  // Both templates belong to task 61, so the order in which they were added tells first from last.
  // A task without templates gives a null pointer, which callers must check before reading.
  EXPECT_EQ(cache.FirstTemplateOfTask(61)->nTemplateId, 1001);
  EXPECT_EQ(cache.LastTemplateOfTask(61)->nTemplateId, 1002);
  EXPECT_EQ(cache.FirstTemplateOfTask(62), nullptr);
}

struct PagesCase {
  int32_t total;
  int32_t pageSize;
  int32_t pages;
};

TEST(ExamCache, TheCountAnswerGivesThePagesOfTheQueryTypesCounter) {
  // Pages are rounded up: 25 items at 10 a page need 3, while 20 fill exactly 2. A page size of 0
  // gives 0 pages instead of a division by zero, and a negative total counts as nothing.
  const PagesCase cases[] = {{25, 10, 3}, {20, 10, 2}, {0, 10, 0}, {7, 0, 0}, {-4, 10, 0}};
  for (const PagesCase& c : cases) {
    ExamCache cache;
    // The total is only accepted once a counter exists for the query type, so SetExamCounter has
    // to run before the answer arrives.
    EXPECT_EQ(cache.SetExamTotal(1, c.total), nullptr) << "no counter before the query";
    cache.SetExamCounter(1, 0, 1, c.pageSize);
    const ExamPageCounter* counter = cache.SetExamTotal(1, c.total);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->pageCount, c.pages) << c.total << "/" << c.pageSize;
    EXPECT_GE(counter->totalCount, 0);
  }
}

TEST(ExamCache, AnotherAccountFindsTheCacheEmpty) {
  ExamCache cache;
  cache.BindAccount("13800000001");
  cache.AddExamTemplate(Template(61, 1001, 1));
  ExamRecord record;
  std::memset(&record, 0, sizeof(record));
  record.nExamineId = 7001;
  cache.PutExamRecord(record);
  cache.SetDraft(record);
  cache.MarkChanged();
  // Binding the same account again must be harmless. Only a different account empties the
  // templates, the records, the draft and the change mark, all of which were filled above so that
  // each can be seen to go.
  cache.BindAccount("13800000001");
  EXPECT_EQ(cache.Templates().size(), 1u) << "the same account keeps its answers";
  cache.BindAccount("bob@testmart.example");
  EXPECT_TRUE(cache.Templates().empty());
  EXPECT_EQ(cache.FindExamRecord(7001), nullptr);
  EXPECT_EQ(cache.Draft().nExamineId, 0);
  EXPECT_EQ(cache.Changed(), 0);
}

}  // namespace
