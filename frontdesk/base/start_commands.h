#pragma once
// The ways in that the command line can carry: a URL-protocol login
// ("vexor_kefu:" followed by token, name, [store id], from and [page]
// fields) and a login handed over by the multi-monitor launcher
// ("normalLoginFull:" or "groupPoll:" followed by account, "-" and
// optionally the monitor). The texts hold secrets: nothing here is logged.
#include <apigate/sdk_result.h>
#include <hublet/hublet_login.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct KefuPageRequest {
  int32_t page = 1;
  int32_t subpage = 0;
  int32_t item = 0;
  int32_t param = 0;
};

struct KefuCommand {
  KefuLoginParam login{};
  int kefuMode = 0;  // 2 without store id, 3 with one
  std::optional<KefuPageRequest> page;
};

// The command after "vexor_kefu:". Each field is cut out of the text as it
// came and only then URL-decoded, so an encoded '&' stays inside its value.
// Nothing without the token, name and from fields.
std::optional<KefuCommand> ParseKefuCommand(const std::wstring& command);

// The password of a hand-over: the launcher writes it to standard input.
using PasswordSource = std::function<std::string()>;
// One line of standard input, without its line end (at most 1024 bytes).
std::string ReadPasswordFromStdin();

// "account,-[,monitor]": the account, the password read from `password`
// and the monitor device (account and monitor percent-encoded). A literal password in place of "-" signs in
// nobody (a command line is visible to every process).
bool ParseHandOverLogin(const std::wstring& text, const PasswordSource& password, SdkLoginParam* out,
                        std::string* monitor);
