#pragma once
// Running helper programs without a shell: detached, or waited for with
// text in and captured output.
#include <optional>
#include <string>
#include <vector>

namespace vexshell::detail {

// True when `program` (a bare name) is an executable file in a folder of
// PATH, as posix_spawnp would find it.
bool OnPath(const std::string& program);
// Starts the program detached (it is not our child once started).
bool StartDetached(const std::vector<std::string>& argv);
// Runs the program with `input` on its standard input; its standard
// output when it exits with 0, else nothing.
std::optional<std::string> RunCaptured(const std::vector<std::string>& argv, const std::string& input = {});
// Runs the program with `input` on its standard input and its output
// thrown away; true when it exits with 0. Only the program's own exit is
// waited for: a child it leaves behind to serve what it was given (the
// clipboard's owner) holds no pipe of ours.
bool RunFed(const std::vector<std::string>& argv, const std::string& input);

}  // namespace vexshell::detail
