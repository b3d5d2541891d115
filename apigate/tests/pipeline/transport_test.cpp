// The HTTP operations against the service simulator on loopback (and a raw
// responder where the exact header order matters).
#include "transport/http_transport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "apigate/apigate.h"
#include "cloudsim/simulator.h"
#include "core/text_helpers.h"
#include "test_host.h"
#include "vexor/testsupport/handshake_relay.h"
#include "vexor/testsupport/scoped_env.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

cloudsim::Options SimulatorOptions(bool tls) {
  cloudsim::Options options;
  options.tls = tls;
  return options;
}

using cloudsim::Answer;
using cloudsim::Fault;
using cloudsim::RouteKey;

constexpr int kTransportService = cloudsim::kBaseService;

// Starts a plain HTTP simulator for each test with a few fixed routes. Limits and other transport
// settings live outside the fixture, so they are reset both before and after a test; otherwise a
// short limit set in one test would cut off transfers in the next.
class ApigateTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start(&error_)) << error_;
    ResetTransportSettings();
    AddText("/file", "0123456789abcdef");
    AddText("/answer", "{\"code\":0,\"msg\":\"ok\"}");
    sim_.AddRoute(
        kTransportService, "POST", "/echo",
        [](const cloudsim::Request& request, cloudsim::RouteContext&) {
          // Method, body and tag are joined into one string, so a single comparison shows whether
          // all three arrived.
          Answer answer = Answer::Text(200, request.method + ":" + request.body + ":" + request.Header("X-Tag"));
          return answer;
        },
        cloudsim::TokenRule::None);
  }
  void TearDown() override { ResetTransportSettings(); }

  void AddText(const std::string& path, const std::string& body) {
    // The empty method lets a path answer GET and POST alike; the tests use "/answer" with both.
    sim_.AddRoute(
        kTransportService, "", path, [body](const cloudsim::Request&, cloudsim::RouteContext&) { return Answer::Text(200, body); },
        cloudsim::TokenRule::None);
  }
  std::string Url(const std::string& path) { return sim_.BaseUrl(kTransportService) + path; }
  // Sets the two time limits and leaves the other fields at the defaults of TransportLimits. Tests
  // make one limit short and the other very long, so that only the short one can explain the
  // failure.
  void Limit(int32_t totalMs, int32_t stallMs) {
    TransportLimits limits;
    limits.totalTimeoutMs = totalMs;
    limits.stallTimeoutMs = stallMs;
    SetTransportLimits(limits);
  }
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }

  cloudsim::Simulator sim_{SimulatorOptions(false)};
  std::string error_;
  vextest::TempDir folder_;
};

// A GET treats an error page as an ordinary answer: it returns 0 and replaces the old content of
// the string, so callers have to judge the body themselves. The downloads look at the HTTP status
// and leave no file behind.
TEST_F(ApigateTransport, ErrorPageIsAnAnswerForGetsButNeverAGoodDownload) {
  sim_.InjectFault(RouteKey{kTransportService, "", "/file"}, Fault::Html404());
  std::string page = "stale";
  EXPECT_EQ(HttpGet(Url("/file"), page, false), 0);
  EXPECT_NE(page.find("<html"), std::string::npos) << page;

  const std::string path = folder_.File("page.bin");
  EXPECT_EQ(HttpDownloadToFile(Url("/file"), path), CURLE_HTTP_RETURNED_ERROR);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(HttpDownloadToFileTimeout(Url("/file"), path, 5), CURLE_HTTP_RETURNED_ERROR);
  EXPECT_FALSE(Exists(path)) << "an error page is not a partial download either";
}

TEST_F(ApigateTransport, DownloadWritesTheBodyAndReportsAnUnwritableTarget) {
  const std::string path = folder_.File("file.bin");
  // The target already holds 100 bytes, more than the 16 that are served, so leftovers would show
  // if the old content were not dropped.
  vextest::WriteFile(path, std::string(100, 'o'));
  EXPECT_EQ(HttpDownloadToFile(Url("/file"), path), 0);
  EXPECT_EQ(vextest::ReadFile(path), "0123456789abcdef");
  // 1000 lies outside curl's own codes and stands for a target that cannot be opened. The journal
  // still holds just the first download, so the target is opened before anything is requested.
  EXPECT_EQ(HttpDownloadToFile(Url("/file"), folder_.File("missing/x.bin")), 1000);
  EXPECT_EQ(sim_.JournalFor(kTransportService, "/file").size(), 1u) << "nothing is fetched for an unwritable target";
}

TEST_F(ApigateTransport, HalfWayFailureRemovesTheFileExceptForTheTimeoutVariant) {
  // The connection closes after six bytes of the body, which is why the file that is kept reads
  // "012345".
  sim_.InjectFault(RouteKey{kTransportService, "", "/file"}, Fault::Close(6));
  const std::string path = folder_.File("part.bin");
  EXPECT_NE(HttpDownloadToFile(Url("/file"), path), 0);
  EXPECT_FALSE(Exists(path));
  // The timeout variant leaves the partial file in place, so its callers have to go by the result
  // and not by whether the file exists.
  EXPECT_NE(HttpDownloadToFileTimeout(Url("/file"), path, 0), 0);
  ASSERT_TRUE(Exists(path));
  EXPECT_EQ(vextest::ReadFile(path), "012345");
}

TEST_F(ApigateTransport, SlowAnswersEndAtTheTotalLimit) {
  // The stall limit of 60 s is far beyond the 3 s delay, so a timeout here can only come from the
  // total limit of 300 ms.
  Limit(300, 60'000);
  sim_.InjectFault(RouteKey{kTransportService, "", "/answer"}, Fault::Delay(3000));
  std::string answer;
  EXPECT_EQ(HttpGet(Url("/answer"), answer, false), CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(HttpPost(Url("/answer"), "a=1", answer, false), CURLE_OPERATION_TIMEDOUT);
  sim_.InjectFault(RouteKey{kTransportService, "", "/file"}, Fault::Delay(3000));
  // Any positive time-out means the total limit, not the given seconds.
  EXPECT_EQ(HttpDownloadToFileTimeout(Url("/file"), folder_.File("t.bin"), 3600), CURLE_OPERATION_TIMEDOUT);
  sim_.ReleaseHeld();
}

TEST_F(ApigateTransport, NoTimeoutStillEndsAStalledTransfer) {
  // The reverse setup: a total of 60 s outlasts the 10 s delay, so only the stall limit of one
  // second can end the transfer. A timeout argument of 0 lifts the total limit but not this one,
  // and curl reports both with the same code.
  Limit(60'000, 1000);
  sim_.InjectFault(RouteKey{kTransportService, "", "/file"}, Fault::Delay(10'000));
  EXPECT_EQ(HttpDownloadToFileTimeout(Url("/file"), folder_.File("s.bin"), 0), CURLE_OPERATION_TIMEDOUT);
  sim_.ReleaseHeld();
}

TEST_F(ApigateTransport, CompressedAnswersAreDecoded) {
  sim_.InjectFault(RouteKey{kTransportService, "", "/answer"}, Fault::Gzip());
  std::string answer;
  EXPECT_EQ(HttpGet(Url("/answer"), answer, true), 0);
  EXPECT_EQ(answer, "{\"code\":0,\"msg\":\"ok\"}");
  EXPECT_EQ(HttpPost(Url("/answer"), "", answer, true), 0);
  EXPECT_EQ(answer, "{\"code\":0,\"msg\":\"ok\"}");
  const auto requests = sim_.JournalFor(kTransportService, "/answer");
  ASSERT_FALSE(requests.empty());
  // Searches for gzip instead of comparing the whole header, since the other encodings offered
  // depend on how libcurl was built.
  EXPECT_NE(requests.back().request.Header("Accept-Encoding").find("gzip"), std::string::npos);
}

// By default curl turns a POST into a GET when it follows a 302, which would lose the form. The
// echoed "POST:k=v:seven" shows that method, body and extra header all reach the new address.
TEST_F(ApigateTransport, PostsFollowRedirectsWithTheirBodyGetsDoNot) {
  sim_.InjectFault(RouteKey{kTransportService, "POST", "/moved"}, Fault::Redirect("/echo", 302));
  sim_.InjectFault(RouteKey{kTransportService, "GET", "/moved"}, Fault::Redirect("/answer", 302));
  std::string answer;
  EXPECT_EQ(HttpPostWithHeader(Url("/moved"), "k=v", "X-Tag: seven", answer, false), 0);
  EXPECT_EQ(answer, "POST:k=v:seven");
  EXPECT_EQ(HttpGet(Url("/moved"), answer, false), 0);
  // The GET returns 0 with the body of the redirect itself, and the empty journal confirms that
  // the new address was never asked.
  EXPECT_EQ(answer.find("\"code\":0"), std::string::npos) << "the redirect's own body: " << answer;
  EXPECT_TRUE(sim_.JournalFor(kTransportService, "/answer").empty());
}

TEST_F(ApigateTransport, UnreachableServiceIsATransportFailure) {
  std::string answer = "stale";
  sim_.InjectFault(RouteKey{kTransportService, "", "/answer"}, Fault::Refuse());
  EXPECT_EQ(HttpGet(Url("/answer"), answer, false), CURLE_COULDNT_CONNECT);
  // The string is cleared on failure too, so a caller that ignores the result cannot take an old
  // answer for a new one.
  EXPECT_TRUE(answer.empty());
}

// A peer that had the whole request and closed the connection without a
// byte of answer: a get is sent once more and takes the next connection's
// answer; a post, which the service may have acted on, is not sent again.
TEST_F(ApigateTransport, ARequestDroppedUnansweredIsSentAgainOnlyWhenRepeatable) {
  const std::string answered = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nanswered";
  std::string answer;
  {
    // Each entry answers one connection, and the empty one closes it without a byte. The second
    // request therefore gets "answered".
    RawResponder peer({"", answered});
    EXPECT_EQ(HttpGet(peer.Url("/get"), answer, false), 0);
    EXPECT_EQ(answer, "answered");
    EXPECT_EQ(peer.Requests(), 2);
  }
  {
    RawResponder peer({"", answered});
    EXPECT_EQ(HttpPost(peer.Url("/post"), "a=1", answer, false), CURLE_GOT_NOTHING);
    EXPECT_TRUE(answer.empty());
    EXPECT_EQ(peer.Requests(), 1) << "a post the peer had is never sent twice";
  }
}

// The result has the opposite sense to the other operations: 1 means accepted and 0 means failed.
// The answer has to be a JSON object whose code is zero, as a number or as the string "0"; an
// array, a missing code or text that is not JSON all count as failure.
TEST_F(ApigateTransport, StatisticsUploadAcceptsOnlyCodeZeroObjects) {
  struct Case {
    std::string body;
    int accepted;
  };
  const Case cases[] = {
      {"{\"code\":0}", 1}, {"{\"code\":\"0\"}", 1}, {"{\"code\":5}", 0},
      {"[0]", 0},          {"not json", 0},         {"{\"msg\":\"no code\"}", 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A path of its own for each case keeps the journals apart, so "/stats0" holds exactly one
    // request afterwards.
    const std::string path = "/stats" + std::to_string(index++);
    AddText(path, c.body);
    EXPECT_EQ(HttpPostCheckCode(Url(path), "k=v", "Content-Type: application/json"), c.accepted) << c.body;
  }
  const auto posted = sim_.JournalFor(kTransportService, "/stats0");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].request.body, "k=v");
  EXPECT_EQ(posted[0].request.Header("Content-Type"), "application/json");
  sim_.InjectFault(RouteKey{kTransportService, "", "/stats0"}, Fault::Refuse());
  // A transport failure also gives 0, so callers cannot tell it from an answer that was turned
  // down.
  EXPECT_EQ(HttpPostCheckCode(Url("/stats0"), "", "X-A: b"), 0);
}

// Each header passed in must end with its own CRLF, because Content-Length is appended directly
// behind it.
std::string SpreadsheetAnswer(const std::string& headers, const std::string& body) {
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Header order and exact form decide the result. The type must come before the disposition,
// otherwise the result is 4; a disposition without a file name gives 5; a type that is not
// accepted gives 1, which includes the spreadsheet type with a charset behind it. The shortened
// "application/vnd" passes, and quotes around a name become part of the saved name.
TEST_F(ApigateTransport, SpreadsheetDownloadTakesItsNameFromTheAnswer) {
  struct Case {
    std::string headers;
    int result;
    std::string savedName;
  };
  const Case cases[] = {
      {"Content-Type: application/vnd.ms-excel\r\nContent-Disposition: attachment; filename=report.xls\r\n", 0,
       "report.xls"},
      {"Content-Type: application/vnd.ms-excel\r\nContent-Disposition: attachment; filename=\"q.xls\"\r\n", 0,
       "\"q.xls\""},
      {"Content-Type: application/vnd\r\nContent-Disposition: attachment; filename=short.xls\r\n", 0, "short.xls"},
      {"Content-Type: application/vnd.ms-excel; charset=utf-8\r\nContent-Disposition: filename=a.xls\r\n", 1, ""},
      {"Content-Disposition: attachment; filename=b.xls\r\nContent-Type: application/vnd.ms-excel\r\n", 4, ""},
      {"Content-Type: application/vnd.ms-excel\r\nContent-Disposition: attachment\r\n", 5, ""},
      {"Content-Type: text/html\r\n", 1, ""},
  };
  for (const Case& c : cases) {
    RawResponder responder(SpreadsheetAnswer(c.headers, "cells"));
    // The argument works both ways: it goes in as the folder and comes back as the full path of
    // the saved file, so it has to be set afresh for each case.
    std::string path = folder_.path();
    EXPECT_EQ(HttpDownloadDynamicFile(responder.Url("/export"), path), c.result) << c.headers;
    if (c.result != 0) continue;
    EXPECT_EQ(path, folder_.File(c.savedName));
    EXPECT_EQ(vextest::ReadFile(path), "cells");
  }
}

TEST_F(ApigateTransport, SpreadsheetNameFromTheNetworkStaysInsideTheFolder) {
  vextest::TempDir outside;
  const std::string target = outside.File("evil.xls");
  // The name climbs to the root and then down to a file in another folder, so joining it to the
  // folder unchanged would write to that target.
  const std::string name = std::string("../../../../../../..") + target;
  RawResponder responder(SpreadsheetAnswer(
      "Content-Type: application/vnd.ms-excel\r\nContent-Disposition: attachment; filename=" + name + "\r\n", "x"));
  std::string path = folder_.path();
  EXPECT_EQ(HttpDownloadDynamicFile(responder.Url("/export"), path), 0);
  EXPECT_FALSE(Exists(target));
  // rfind with position 0 only matches at the start, which makes this a test for the prefix.
  EXPECT_EQ(path.rfind(folder_.path(), 0), 0u);
  // The search begins right behind the folder's path, so that path has to end in its own slash for
  // a file directly inside it to pass.
  EXPECT_EQ(path.find('/', folder_.path().size()), std::string::npos) << path;
  EXPECT_EQ(vextest::ReadFile(path), "x");
}

// Answers one byte past the bound, held in memory or written to a file
// (answers also when the wire carries them compressed, as the bound counts
// what the answer unpacks to): every operation fails with the write error
// and keeps nothing; exactly the bound still passes.
TEST_F(ApigateTransport, AnswersAndDownloadsEndAtTheirBounds) {
  constexpr size_t kBound = 4096;
  TransportLimits limits;
  limits.maxAnswerBytes = kBound;
  limits.maxDownloadBytes = kBound;
  SetTransportLimits(limits);
  AddText("/fits", std::string(kBound, 'f'));
  AddText("/past", std::string(kBound + 1, 'p'));
  // 262144 equal bytes compress to far less than the bound of 4096, so only a count of the
  // unpacked bytes can stop this answer.
  AddText("/packed", std::string(64 * kBound, 'z'));
  sim_.InjectFault(RouteKey{kTransportService, "", "/packed"}, Fault::Gzip());
  const std::string file = folder_.File("bounded.bin");
  // One table drives the four operations through the same checks. Each run reports how many bytes
  // it left behind, in the string or in the file, and unpacks marks those that also take the
  // compressed case.
  struct Operation {
    const char* name;
    bool unpacks;
    std::function<int(const std::string& url, size_t* kept)> run;
  };
  const Operation operations[] = {
      {"get", true, [](const std::string& url, size_t* kept) {
         // Starting from a string with content makes a kept size of 0 prove that the operation
         // cleared it.
         std::string answer = "stale";
         const int result = HttpGet(url, answer, true);
         *kept = answer.size();
         return result;
       }},
      {"post", true, [](const std::string& url, size_t* kept) {
         std::string answer = "stale";
         const int result = HttpPost(url, "a=1", answer, true);
         *kept = answer.size();
         return result;
       }},
      {"download", false, [&](const std::string& url, size_t* kept) {
         const int result = HttpDownloadToFile(url, file);
         *kept = Exists(file) ? vextest::ReadFile(file).size() : 0;
         // Removes the file after measuring it, so the next run cannot mistake it for its own.
         std::remove(file.c_str());
         return result;
       }},
      {"download without a total limit", false, [&](const std::string& url, size_t* kept) {
         const int result = HttpDownloadToFileTimeout(url, file, 0);
         *kept = Exists(file) ? vextest::ReadFile(file).size() : 0;
         std::remove(file.c_str());
         return result;
       }},
  };
  for (const Operation& operation : operations) {
    size_t kept = 0;
    EXPECT_EQ(operation.run(Url("/fits"), &kept), 0) << operation.name;
    EXPECT_EQ(kept, kBound) << operation.name;
    for (const char* path : {"/past", "/packed"}) {
      // Only the operations that decode compressed answers are held to the unpacked size.
      if (!operation.unpacks && std::string(path) == "/packed") continue;
      EXPECT_EQ(operation.run(Url(path), &kept), CURLE_WRITE_ERROR) << operation.name << " " << path;
      EXPECT_EQ(kept, 0u) << operation.name << " " << path;
    }
  }
  RawResponder responder(SpreadsheetAnswer(
      "Content-Type: application/vnd.ms-excel\r\nContent-Disposition: attachment; filename=big.xls\r\n",
      std::string(kBound + 1, 'c')));
  std::string folder = folder_.path();
  // The dynamic download obeys the same bound, although its file name is only known once the
  // headers have arrived.
  EXPECT_EQ(HttpDownloadDynamicFile(responder.Url("/export"), folder), CURLE_WRITE_ERROR);
  EXPECT_FALSE(Exists(folder_.File("big.xls")));
}

TEST_F(ApigateTransport, SpreadsheetErrorPageIsRefused) {
  // Type and file name are ones that would be accepted, so the status 500 is the only reason left
  // to refuse the answer.
  RawResponder responder(
      "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/vnd.ms-excel\r\nContent-Disposition: "
      "attachment; filename=e.xls\r\nContent-Length: 4\r\nConnection: close\r\n\r\noops");
  std::string path = folder_.path();
  EXPECT_EQ(HttpDownloadDynamicFile(responder.Url("/export"), path), CURLE_HTTP_RETURNED_ERROR);
  EXPECT_FALSE(Exists(folder_.File("e.xls")));
}

// Nothing is initialised before these calls, so the exports must not depend on earlier setup;
// Sdk_Free has to cope with that as well. The upload keeps its own convention and returns 1 for
// success, while the downloads return 0.
TEST_F(ApigateTransport, HostExportsTransferWithoutAManager) {
  const std::string path = folder_.File("export.bin");
  EXPECT_EQ(Sdk_Download_UrlFile(Url("/file"), path), 0);
  EXPECT_EQ(vextest::ReadFile(path), "0123456789abcdef");
  EXPECT_EQ(Sdk_Download_UrlFile_Timeout(Url("/file"), folder_.File("t.bin"), 15), 0);
  RawResponder responder(SpreadsheetAnswer(
      "Content-Type: application/vnd.ms-excel\r\nContent-Disposition: attachment; filename=list.xls\r\n", "xls"));
  std::string saved = folder_.path();
  EXPECT_EQ(Sdk_Download_DynamicFile(responder.Url("/x"), saved), 0);
  EXPECT_EQ(saved, folder_.File("list.xls"));

  AddText("/stats", "{\"code\":0}");
  EXPECT_EQ(Sdk_Upload_Statistics(Url("/stats"), "{}", "Content-Type: application/json"), 1);
  Sdk_Free();
}

// The service settings' request limit is the requests' whole-transfer
// limit; a file without a usable one, or none, keeps 30 s, and limits a
// test sets come before either. Each file is another service's, read anew.
TEST_F(ApigateTransport, TheServiceSettingsRequestLimitBoundsEveryRequest) {
  struct Case {
    const char* lines;
    int32_t totalMs;
  };
  // Only a positive number under [service] counts. Zero, a negative value, a word, the right key
  // in another section and an empty file all end at 30000.
  const Case cases[] = {
      {"[service]\nrequest_limit_ms=600000\n", 600000},
      {"[service]\nrequest_limit_ms=1500\n", 1500},
      {"[service]\nrequest_limit_ms=0\n", 30000},
      {"[service]\nrequest_limit_ms=-5\n", 30000},
      {"[service]\nrequest_limit_ms=soon\n", 30000},
      {"[client]\nrequest_limit_ms=1500\n", 30000},
      {"", 30000},
  };
  vextest::ScopedEnv settings("VEXOR_SERVICE_INI", "");
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = folder_.File("service" + std::to_string(index++) + ".ini");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // environment points to it.
    std::ofstream(path) << c.lines;
    settings.Set(path);
    EXPECT_EQ(GetTransportLimits().totalTimeoutMs, c.totalMs) << c.lines;
    // The request limit must not spill over into the connect limit, which stays at 10 s in each
    // case.
    EXPECT_EQ(GetTransportLimits().connectTimeoutMs, 10000) << c.lines;
  }
  settings.Set(folder_.File("absent.ini"));
  EXPECT_EQ(GetTransportLimits().totalTimeoutMs, 30000) << "no settings file";
  // This file asks for 600000 ms, so the 2000 found below can only come from the limits set in
  // code.
  settings.Set(folder_.File("service0.ini"));
  Limit(2000, 3000);
  EXPECT_EQ(GetTransportLimits().totalTimeoutMs, 2000) << "a test's limits";
}

// The same simulator behind TLS. The transport learns which CA to trust either from the settings
// file named by the environment or from SetTransportCaFile, and the tests use both ways.
class ApigateTransportTls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start(&error_)) << error_;
    ResetTransportSettings();
    sim_.AddRoute(
        kTransportService, "", "/answer",
        [](const cloudsim::Request&, cloudsim::RouteContext&) { return Answer::Envelope(0, "ok"); },
        cloudsim::TokenRule::None);
  }
  void TearDown() override {
    // The variable belongs to the whole process; left set, it would point later tests at the files
    // of a simulator that is gone.
    unsetenv("VEXOR_SERVICE_INI");
    ResetTransportSettings();
  }
  cloudsim::Simulator sim_{SimulatorOptions(true)};
  std::string error_;
};

TEST_F(ApigateTransportTls, PeerIsVerifiedAgainstTheCaOfTheServiceSettings) {
  const std::string url = sim_.BaseUrl(kTransportService) + "/answer";
  ASSERT_EQ(url.rfind("https://", 0), 0u);
  // A settings file that does not exist names no CA, so the simulator's certificate must be
  // refused rather than accepted without a check.
  setenv("VEXOR_SERVICE_INI", "/nonexistent/service.ini", 1);
  std::string answer;
  const int untrusted = HttpGet(url, answer, false);
  // Some libcurl releases have a separate code for an unknown CA while others treat the two names
  // as one, so either is accepted.
  EXPECT_TRUE(untrusted == CURLE_PEER_FAILED_VERIFICATION || untrusted == CURLE_SSL_CACERT) << untrusted;

  setenv("VEXOR_SERVICE_INI", sim_.ClientSettingsFile().c_str(), 1);
  ResetTransportSettings();
  EXPECT_EQ(GetTransportCaFile(), sim_.CaFile());
  EXPECT_EQ(HttpGet(url, answer, false), 0);
  EXPECT_NE(answer.find("\"code\""), std::string::npos);
}

// A client slower than the service's handshake limit (a loaded machine)
// finishes its half of the handshake on a connection the service has closed,
// and its request cannot be sent there, or goes nowhere: every operation
// sends it once more, on a fresh connection, and takes the service's answer.
// The service sees the request once. The post's body is one the client
// holds back until the service says to continue (above a megabyte), so it is
// known never to have left whole; a smaller one may all pass into the dead
// connection's buffers, and a post that may have left whole is not sent
// again.
TEST_F(ApigateTransportTls, ARequestOnAHandshakeTheServiceGaveUpIsSentOnAFreshConnection) {
  SetTransportCaFile(sim_.CaFile());
  vextest::TempDir folder;
  const std::string file = folder.File("answer.bin");
  // 2 << 20 is 2097152 bytes, and with "a=" the body has 2097154, the size the route must report
  // for the post.
  const std::string form = "a=" + std::string(2 << 20, 'f');
  struct Operation {
    const char* path;
    std::function<int(const std::string& url, std::string* got)> run;
  };
  const Operation operations[] = {
      {"/get", [](const std::string& url, std::string* got) { return HttpGet(url, *got, false); }},
      {"/post", [&](const std::string& url, std::string* got) { return HttpPost(url, form, *got, false); }},
      {"/download",
       [&](const std::string& url, std::string* got) {
         const int result = HttpDownloadToFile(url, file);
         if (result == 0) *got = vextest::ReadFile(file);
         return result;
       }},
  };
  for (const Operation& operation : operations) {
    sim_.AddRoute(
        kTransportService, "", operation.path,
        [](const cloudsim::Request& request, cloudsim::RouteContext&) {
          return Answer::Text(200, "answered " + request.method + " " + std::to_string(request.body.size()));
        },
        cloudsim::TokenRule::None);
    // A new relay for each operation starts its connection count at zero, so the 2 expected below
    // is the held connection plus the fresh one.
    vextest::HandshakeRelay relay(sim_.Port(kTransportService));
    relay.HoldNextHandshake();
    std::string got;
    EXPECT_EQ(operation.run(relay.Url(operation.path), &got), 0) << operation.path;
    const bool post = std::string(operation.path) == "/post";
    // The route reports the method and the body size it saw, which shows that the repeated post
    // arrived whole; the get and the download carry no body and give 0.
    EXPECT_EQ(got, post ? "answered POST " + std::to_string(form.size()) : "answered GET 0") << operation.path;
    EXPECT_EQ(relay.Connections(), 2) << operation.path;
    // Two connections but one journal entry: the service never saw the first attempt as a request.
    EXPECT_EQ(sim_.JournalFor(kTransportService, operation.path).size(), 1u) << operation.path;
  }
}

TEST_F(ApigateTransportTls, HostNameIsVerified) {
  SetTransportCaFile(sim_.CaFile());
  const std::string port = std::to_string(sim_.Port(kTransportService));
  std::string answer;
  // This has to succeed first: it proves that the CA is accepted and the listener works, so the
  // failure that follows can only be about the name.
  ASSERT_EQ(HttpGet("https://127.0.0.1:" + port + "/answer", answer, false), 0);
  // The same listener reached under a name the certificate does not carry.
  const int mapped = HttpGet("https://[::ffff:127.0.0.1]:" + port + "/answer", answer, false);
  // Without IPv4-mapped addresses the connection fails before any certificate is seen, which says
  // nothing about the check, so the test is skipped.
  if (mapped == CURLE_COULDNT_CONNECT) GTEST_SKIP() << "no IPv4-mapped addresses on this machine";
  EXPECT_EQ(mapped, CURLE_PEER_FAILED_VERIFICATION);
}

}  // namespace
