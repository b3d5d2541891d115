/*
 * Checks how the text of a service answer becomes a result record and a JSON tree, and what the
 * record holds when no answer came. ReadAnswer fills both from one text and returns whether the
 * service reported success; MarkSendFailed fills only the record. The first tests look at these
 * outputs, and the last one reads the lines that both functions leave in the web log. Callers can
 * rely on the record being set completely in either case, whatever it held before.
 */
#include "requests/answer_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "corekit/log_file.h"
#include "vexor/testsupport/temp_dir.h"
#include "web_log_text.h"

namespace {

TEST(ApigateAnswers, GoodAndMalformedAnswers) {
  struct Case {
    std::string answer;
    bool success;
    int code;
    std::string message;
  };
  // The code may be a number or a text. A known service code maps to a small one (301010 to 18,
  // 701018 to 16), an unlisted one to 3. An answer without a usable code gives 2, including 1e12,
  // which does not fit an int. A message that is not text is left empty.
  const Case cases[] = {
      {R"({"code":0,"msg":"ok","data":{"a":1}})", true, 0, "ok"},
      {R"({"code":"0","msg":"text code"})", true, 0, "text code"},
      {R"({"code":301010,"msg":"locked"})", false, 18, "locked"},
      {R"({"code":"701018","msg":5})", false, 16, ""},
      {R"({"code":42,"msg":"unknown"})", false, 3, "unknown"},
      {R"({"msg":"no code"})", false, 2, ""},
      {R"({"code":1e12})", false, 2, ""},
      {R"({"code":null})", false, 2, ""},
      {R"([{"code":0}])", false, 2, ""},
      {"<html>404</html>", false, 2, ""},
      {"", false, 2, ""},
      {R"({"code":0,"msg":)", false, 2, ""},
  };
  for (const Case& c : cases) {
    SdkResult result;
    // Filling the record with a pattern exposes any field that ReadAnswer fails to set.
    std::memset(&result, 0x55, sizeof(result));
    Json::Value root;
    EXPECT_EQ(ReadAnswer("[ParseTest]", c.answer, result, root), c.success) << c.answer;
    EXPECT_EQ(result.nCode, c.code) << c.answer;
    EXPECT_EQ(result.nExtra, 0) << c.answer;
    EXPECT_EQ(std::string(result.achReserved), c.message) << c.answer;
  }
}

TEST(ApigateAnswers, LongMessagesAreCutTo129Characters) {
  SdkResult result{};
  Json::Value root;
  ReadAnswer("[ParseTest]", "{\"code\":1,\"msg\":\"" + std::string(500, 'm') + "\"}", result, root);
  EXPECT_EQ(std::string(result.achReserved), std::string(129, 'm'));
  EXPECT_EQ(result.achReserved[129], '\0');
  // A cut never splits a character.
  std::string wide;
  // Each of these characters takes three bytes in UTF-8, so the limit of 129 bytes holds exactly
  // 43 of them.
  for (int i = 0; i < 100; ++i) wide += "\xE4\xB8\xAD";
  ReadAnswer("[ParseTest]", "{\"code\":1,\"msg\":\"" + wide + "\"}", result, root);
  EXPECT_EQ(std::strlen(result.achReserved), 129u);
}

TEST(ApigateAnswers, DataIsReadableAfterASuccess) {
  SdkResult result{};
  Json::Value root;
  ASSERT_TRUE(ReadAnswer("[ParseTest]", R"({"code":0,"msg":"","data":[{"id":"7"}]})", result, root));
  EXPECT_EQ(root["data"][0]["id"].asString(), "7");
}

TEST(ApigateAnswers, SendFailureHasCodeOneAndNoMessage) {
  SdkResult result;
  std::memset(&result, 0x55, sizeof(result));
  MarkSendFailed("[OnTestReq]", result);
  EXPECT_EQ(result.nCode, 1);
  EXPECT_EQ(result.nExtra, 0);
  EXPECT_EQ(result.achReserved[0], '\0');
}

}  // namespace

namespace {

TEST(ApigateAnswers, FailuresAreLoggedOnTheWebChannel) {
  // The log has to be set up before the calls whose lines it should hold.
  const WebLog webLog;
  SdkResult result{};
  Json::Value root;
  ReadAnswer("[ParseLogoutResponse]", "nope", result, root);
  ReadAnswer("[ParseLogoutResponse]", R"({"code":301000,"msg":"bad"})", result, root);
  MarkSendFailed("[OnLogoutReq]", result);
  std::string text;
  // Waits for the line of the last call; the two before it were logged earlier. The text is kept
  // outside the lambda for the checks that follow.
  ASSERT_TRUE(vextest::WaitUntil([&] {
    text = webLog.Text();
    return text.find("[OnLogoutReq]") != std::string::npos;
  })) << text;
  EXPECT_NE(text.find("[ParseLogoutResponse] Parse Failed!"), std::string::npos) << text;
  // The log shows the service's own code 301000, not the small code stored in the result.
  EXPECT_NE(text.find("[ParseLogoutResponse] parse error; nCode=301000, achReserved=bad"), std::string::npos) << text;
  EXPECT_NE(text.find("[OnLogoutReq] Request to send timeout, please check whether the network is normal."),
            std::string::npos)
      << text;
}

}  // namespace
