// The task factory, the command table of the general family, the group
// classes' command ranges and the JSON number readers.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <typeinfo>

#include "apigate/result_ids.h"
#include "core/interface_classes.h"
#include "requests/web_interface.h"

namespace {

TEST(ApigateDispatch, FactoryMakesTheClassOfEachGroupAndNothingOutside) {
  struct Case {
    int group;
    // A type_info cannot be copied, so the table refers to the objects that typeid yields, which
    // last until the program ends.
    const std::type_info& type;
  };
  const Case cases[] = {
      {0, typeid(CWebInterface)},           {1, typeid(CHumanAlarmInterface)},  {2, typeid(CDeviceSettingInterface)},
      {3, typeid(CCashOverlayInterface)},   {4, typeid(CMsgInterface)},         {5, typeid(CDeviceGroupInterface)},
      {6, typeid(CScanCodeOverlayInterface)}, {7, typeid(CFaceListInterface)},  {8, typeid(CCarLicenseInterface)},
      {9, typeid(CDeviceWidgetInterface)},  {10, typeid(CKeliuInterface)},      {11, typeid(CEventInterface)},
      {12, typeid(CStoreKeepInterface)},    {13, typeid(CGB28181Interface)},    {14, typeid(CTymbrInterface)},
  };
  for (const Case& c : cases) {
    SdkRequest request{c.group, 1914, 77, nullptr, nullptr};
    std::unique_ptr<webRunable> task(CreateInterfaceTask(&request));
    ASSERT_NE(task, nullptr) << c.group;
    // typeid on the object gives its actual class, so a task of a derived or a base class would
    // not pass.
    EXPECT_EQ(typeid(*task), c.type) << c.group;
    EXPECT_EQ(task->Sequence(), 77);
  }
  // -1 and 15 lie right beside the valid groups 0 to 14. The factory answers them with null, so a
  // caller has to check the pointer.
  for (int group : {-1, 15, 100}) {
    SdkRequest request{group, 1914, 1, nullptr, nullptr};
    EXPECT_EQ(CreateInterfaceTask(&request), nullptr) << group;
  }
}

TEST(ApigateDispatch, GeneralTableHoldsItsEightyNineCodes) {
  int count = 0;
  // The scan reaches beyond both ends of the table, so a row added outside 1914 to 2183 fails here
  // and not only in the count.
  for (int code = 1800; code <= 2300; ++code) {
    if (CWebInterface::FindCommand(code) == nullptr) continue;
    ++count;
    EXPECT_GE(code, 1914);
    EXPECT_LE(code, 2183);
  }
  EXPECT_EQ(count, 89);
  // Gaps inside the range: a code between the first and the last one is not necessarily a command.
  for (int code : {1924, 1925, 1939, 1946, 1977, 1996, 2014, 2073, 2171, 2174, 2176}) {
    EXPECT_EQ(CWebInterface::FindCommand(code), nullptr) << code;
  }
}

TEST(ApigateDispatch, UnknownAndNotYetHandledCodesDoNothing) {
  CWebInterface task(1);
  // 1924 is a gap inside the range, while the others lie outside it.
  for (int code : {1924, 2200, 0, -5}) EXPECT_EQ(task.Dispatch(code, nullptr, nullptr), 0) << code;
  for (int code = 1914; code <= 2183; ++code) {
    const CWebInterface::Command* row = CWebInterface::FindCommand(code);
    // A row may exist without a handler. Dispatch must test for that before calling, and returns 0
    // as it does for an unknown code.
    if (row != nullptr && row->handler == nullptr) {
      EXPECT_EQ(task.Dispatch(code, nullptr, nullptr), 0) << code;
    }
  }
}

TEST(ApigateDispatch, FailureIdsNameTheResultOfTheCommand) {
  CWebInterface task(1);
  struct Case {
    int command;
    int resultId;
  };
  // Zero means that there is no result id for the command. Code 1924, which has no row in the
  // table, gives the same zero, so the value alone does not tell the two cases apart.
  for (const Case& c :
       {Case{1914, SDKMSG_LOGIN}, Case{1926, SDKMSG_GET_STORE_LIST}, Case{1937, SDKMSG_GET_CHANNEL_LIST},
        Case{1931, SDKMSG_GET_DEVICE_TOKEN2}, Case{2177, SDKMSG_CHECK_TASK_STATE}, Case{2013, 0},
        Case{2066, 0}, Case{2183, 0}, Case{2178, 0}, Case{2173, 0},
        Case{1924, 0}}) {
    EXPECT_EQ(task.FailureResultId(c.command), c.resultId) << c.command;
  }
}

TEST(ApigateDispatch, GroupClassesKnowTheirCommandRanges) {
  struct Case {
    int group;
    int inside;
    int outside;
  };
  // Each group is tried with one code it owns and one it must refuse. Many of the refused codes
  // directly follow the owned one, such as 2119 and 2120, which pins the upper end of the range.
  for (const Case& c : {Case{1, 2119, 2120}, Case{2, 2030, 2016}, Case{3, 1963, 1964}, Case{4, 2045, 2044},
                        Case{5, 2093, 2098}, Case{6, 1974, 1975}, Case{7, 2143, 2144}, Case{8, 2147, 2157},
                        Case{9, 2065, 2066}, Case{10, 2062, 2063}, Case{11, 1999, 2000}, Case{12, 2099, 2100},
                        Case{13, 2077, 2080}, Case{14, 2172, 2173}}) {
    SdkRequest request{c.group, c.inside, 1, nullptr, nullptr};
    std::unique_ptr<webRunable> task(CreateInterfaceTask(&request));
    // The cast gives null for a task that is not a group class, and the assertion then stops the
    // test before the pointer is used.
    auto* group = dynamic_cast<CGroupInterface*>(task.get());
    ASSERT_NE(group, nullptr) << c.group;
    EXPECT_TRUE(group->HandlesCommand(c.inside)) << c.group;
    EXPECT_FALSE(group->HandlesCommand(c.outside)) << c.group;
    // A group returns 1 for a command of its own even without data, where the general class
    // returns 0 for a code it does not handle.
    EXPECT_EQ(group->Dispatch(c.inside, nullptr, nullptr), 1);
  }
}

// Parses a bare value such as 2.9, which the default reader accepts at the top level. Success is
// not checked, so callers must pass valid JSON.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
  return value;
}

TEST(ApigateDispatch, JsonNumberReaders) {
  // A text is read as far as its digits go, and one that starts with none gives 0.
  EXPECT_EQ(CWebInterface::JsonToInt(Json::Value("42abc")), 42);
  EXPECT_EQ(CWebInterface::JsonToInt(Json::Value("abc")), 0);
  EXPECT_EQ(CWebInterface::JsonToInt(Json::Value(7)), 7);
  EXPECT_EQ(CWebInterface::JsonToInt(Json::Value("  -12")), -12);
  EXPECT_EQ(CWebInterface::JsonToInt(Parse("[1]")), 0) << "a value of another type never throws";
  // The value needs more than 32 bits, so this fails if the reader goes through an int.
  EXPECT_EQ(CWebInterface::JsonToInt64(Json::Value("12345678901234567")), 12345678901234567LL);
  EXPECT_EQ(CWebInterface::JsonToInt64(Parse("2.9")), 2);
  // Fractions are cut towards zero: -2.9 gives -2, where rounding down would give -3.
  EXPECT_EQ(CWebInterface::JsonToInt64(Parse("-2.9")), -2);
  EXPECT_EQ(CWebInterface::JsonToInt64(Parse("{\"a\":1}")), 0);
  // Only the first 63 characters of a text count.
  EXPECT_EQ(CWebInterface::JsonToInt64(Json::Value(std::string(63, '0') + "5")), 0);
  // A number outside the integer reads as 0; a fraction as its whole part.
  EXPECT_EQ(CWebInterface::JsonToInt(Parse("9e73")), 0);
  EXPECT_EQ(CWebInterface::JsonToInt(Parse("-9e73")), 0);
  // One above the largest int gives 0 and does not wrap to a negative number.
  EXPECT_EQ(CWebInterface::JsonToInt(Parse("2147483648")), 0);
  // The smallest int is still accepted. It is written as a subtraction because 2147483648 does not
  // fit an int, so its negation would have a wider type.
  EXPECT_EQ(CWebInterface::JsonToInt(Parse("-2147483648")), -2147483647 - 1);
  EXPECT_EQ(CWebInterface::JsonToInt(Parse("-7.8")), -7);
  EXPECT_EQ(CWebInterface::JsonToInt64(Parse("9e73")), 0);
  // The largest signed value must come through exactly; a detour through double would round it up
  // to 9223372036854775808.
  EXPECT_EQ(CWebInterface::JsonToInt64(Parse("9223372036854775807")), 9223372036854775807LL);
  // The largest unsigned value is out of range and gives 0; a plain conversion would make it -1.
  EXPECT_EQ(CWebInterface::JsonToInt64(Parse("18446744073709551615")), 0);
}

}  // namespace
