// The shared request steps: value encoding, credential masking, URL order,
// and the transfer helper against a loopback simulator.
#include "requests/web_request.h"

#include <gtest/gtest.h>

#include "apigate/apigate.h"
#include "cloudsim/simulator.h"
#include "core/main_manager.h"

namespace {

// Every value goes into a query or form as key=value pairs joined by "&", so an unescaped "&" or
// "=" would end the value and start another pair. With "a&token=evil" turned into
// "a%26token%3Devil", the receiver still sees one value.
TEST(ApigateAccountRequestSteps, ValuesCannotAddOrChangeKeys) {
  struct Case {
    std::string value;
    std::string encoded;
  };
  // Letters, digits and "-", "_", ".", "@" pass through; other bytes become "%" and two upper-case
  // hex digits. A space is "%20" and a plus "%2B", so neither can be taken for the other. The last
  // filled row has bytes above 0x7F, which must be escaped one by one as unsigned values.
  const Case cases[] = {
      {"13800000001", "13800000001"},
      {"ann.lee-2_x@shop.example", "ann.lee-2_x@shop.example"},
      {"a&token=evil", "a%26token%3Devil"},
      {"x#frag?y", "x%23frag%3Fy"},
      {"50%+1 more", "50%25%2B1%20more"},
      {"line\r\nbreak", "line%0D%0Abreak"},
      {"\xE4\xB8\xAD", "%E4%B8%AD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeFormValue(c.value), c.encoded) << c.value;
}

TEST(ApigateAccountRequestSteps, CredentialAndPersonalValuesAreMasked) {
  struct Case {
    std::string text;
    std::string masked;
  };
  // A key has to match as a whole: "mytoken" and "tokens" keep their values, while "old_pwd" and
  // "new_pwd" are both masked. The mask is six asterisks whatever the length, even for an empty
  // value. In form text it runs to the next "&", so the space after "Ann Lee" goes too. In JSON an
  // escaped quote does not end the value, and numbers and null are masked without adding quotes.
  const Case cases[] = {
      {"https://h/access/login?account=ann&av=3&pwd=0123abcd&platform=pc",
       "https://h/access/login?account=ann&av=3&pwd=******&platform=pc"},
      {"https://h/p?&token=tok-1&platform=pc", "https://h/p?&token=******&platform=pc"},
      {"https://h/p?token=tok&user_id=4", "https://h/p?token=******&user_id=4"},
      {"old_pwd=a&new_pwd=b&token=c", "old_pwd=******&new_pwd=******&token=******"},
      {"&account=1&vailno=1234&password=secret", "&account=1&vailno=******&password=******"},
      {"&verify=9&password=p&password_again=p", "&verify=******&password=******&password_again=******"},
      {"mytoken=keep&tokens=keep", "mytoken=keep&tokens=keep"},
      {R"(data={"token":"t\"x","name":"a"})", R"(data={"token":"******","name":"a"})"},
      {"https://h/p?token=", "https://h/p?token=******"},
      // The domain list's signature.
      {"https://h/domain/get_list?user_type=1&account=ann&rt=1700000000&s=0123abcd",
       "https://h/domain/get_list?user_type=1&account=ann&rt=1700000000&s=******"},
      // Personal data in a logged answer line and in answers and forms; the
      // account name stays readable.
      {"[P] &achUserName=13800000001 &achRealName=Ann Lee &achMobile=13911112222 &achEmail=a@b.example &achAvatar=x",
       "[P] &achUserName=13800000001 &achRealName=******&achMobile=******&achEmail=******&achAvatar=x"},
      {R"({"user_name":"ann","realname":"Ann Lee","mobile":13911112222,"email":"a@b.example","tel": "021-1"})",
       R"({"user_name":"ann","realname":"******","mobile":******,"email":"******","tel": "******"})"},
      {R"({"data":[{"real_name":"A","phone":null},{"nickname":"N"}]})",
       R"({"data":[{"real_name":"******","phone":******},{"nickname":"******"}]})"},
      {"&account=13800000001&mobile=13911112222&email=a%40b.example", "&account=13800000001&mobile=******&email=******"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskCredentials(c.text), c.masked) << c.text;
}

class ApigateAccountRequestUrl : public ::testing::Test {
 protected:
  // RequestUrl is given only a service id and a path, so the address and token it writes come from
  // what the tests store through this manager.
  void SetUp() override { manager_ = CMainManager::GetInstance(); }
  void TearDown() override { Sdk_Free(); }
  CMainManager* manager_ = nullptr;
};

TEST_F(ApigateAccountRequestUrl, BaseFromTheDomainTableThenKeysInOrder) {
  manager_->AddDomain(kServiceBase, "https://127.0.0.1:4");
  // The "&" in the token shows that Token() escapes its value as Key() does: "t&k" must come out
  // as "t%26k".
  manager_->SetToken("t&k");
  RequestUrl url(kServiceBase, "/user/change_pwd");
  url.Key("old_pwd", "a").Key("new_pwd", "b").Token().RawKey("platform", "pc").Key("av", 2);
  EXPECT_EQ(url.Text(), "https://127.0.0.1:4/user/change_pwd?old_pwd=a&new_pwd=b&token=t%26k&platform=pc&av=2");

  // The third argument puts a "&" before the first key as well, which gives "?&token=" instead of
  // "?token=".
  RequestUrl leading(kServiceBase, "/user/delay_change_pwd", true);
  leading.Token().RawKey("platform", "pc").Key("av", 1);
  EXPECT_EQ(leading.Text(), "https://127.0.0.1:4/user/delay_change_pwd?&token=t%26k&platform=pc&av=1");

  // No address was added for kServiceAuth, so the text starts at the path. Standard(1) writes
  // token, av and platform in that order, unlike the hand-built URLs above, where platform comes
  // before av.
  RequestUrl standard(kServiceAuth, "/user/userinfor");
  standard.Standard(1).Key("store_id", -42);
  EXPECT_EQ(standard.Text(), "/user/userinfor?token=t%26k&av=1&platform=pc&store_id=-42")
      << "no base address for the service: the transfer fails";

  // With true the body starts with "&", and the escaped account value still forms a single pair.
  FormBody body(true);
  body.Key("account", "138&x=1").RawKey("vailno", "12");
  EXPECT_EQ(body.Text(), "&account=138%26x%3D1&vailno=12");
}

TEST_F(ApigateAccountRequestUrl, SendReportsTheTransportResult) {
  cloudsim::Options options;
  options.tls = false;
  cloudsim::Simulator sim(options);
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  // The route answers with the body it received, so comparing the answer checks both directions of
  // the transfer. TokenRule::None is needed because the call carries no token.
  sim.AddRoute(
      kServiceBase, "POST", "/echo",
      [](const cloudsim::Request& request, cloudsim::RouteContext&) { return cloudsim::Answer::Text(200, request.body); },
      cloudsim::TokenRule::None);
  std::string answer;
  const WebCall post = WebCall::Post("[OnEchoReq]", sim.BaseUrl(kServiceBase) + "/echo", "a=1&b=2");
  EXPECT_EQ(SendRequestResult(post, answer), 0);
  EXPECT_EQ(answer, "a=1&b=2");

  // The same WebCall is sent again, so the injected fault is the only difference between the two
  // results.
  sim.InjectFault(cloudsim::RouteKey{kServiceBase, "POST", "/echo"}, cloudsim::Fault::Refuse());
  EXPECT_NE(SendRequestResult(post, answer), 0);
  // The string still held "a=1&b=2" from the first send; a failed transfer must clear it so that a
  // caller cannot read an old answer.
  EXPECT_TRUE(answer.empty());
  EXPECT_FALSE(SendRequest(WebCall::Get("[OnNoHostReq]", "/no/host?token=x"), answer));
}

TEST(ApigateAccountRequestSteps, JsonReaders) {
  Json::Value data;
  // This is 2^32 + 1, so keeping the low 32 bits leaves 1.
  data["id"] = "4294967297";
  // Reading skips the leading space, takes the sign and digits, and stops at the "a", giving -12.
  data["neg"] = " -12abc";
  data["num"] = 77;
  data["obj"]["x"] = 1;
  data["name"] = std::string(300, 'n');
  EXPECT_EQ(TextNumber(data["id"]), 1) << "low 32 bits of a 64-bit number";
  EXPECT_EQ(TextNumber(data["neg"]), -12);
  EXPECT_EQ(TextNumber(data["num"]), 77);
  EXPECT_EQ(TextNumber(data["obj"]), 0);
  EXPECT_EQ(TextNumber(Member(data, "missing")), 0);
  EXPECT_EQ(JsonUnsigned(data["num"]), 77u);
  // The same text that TextNumber reads as -12 gives 0 here, not a wrapped large number.
  EXPECT_EQ(JsonUnsigned(data["neg"]), 0u);
  char field[128];
  // Of the 300 characters, 127 fit in the 128-byte field, with the last byte kept for the
  // terminator.
  CopyJsonText(data["name"], field);
  EXPECT_EQ(std::string(field), std::string(127, 'n'));
  // The field still holds the 127 letters, so a zero first byte proves that a value that is not
  // text empties the field and does not leave it untouched.
  CopyJsonText(data["obj"], field);
  EXPECT_EQ(field[0], '\0');
  EXPECT_TRUE(Member(data["num"], "x").isNull()) << "no throw on a member of a number";
}

}  // namespace
