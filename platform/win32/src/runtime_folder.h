#pragma once
#include <string>

namespace vexwin32 {

// The per-user folder where processes register their windows and sockets:
// $VEXOR_RUNTIME_DIR, else (when $VEXOR_DATA_DIR is set, as in tests) the
// data folder + "run/", else $XDG_RUNTIME_DIR/vexor/, else /tmp/vexor-<uid>/.
// Created private (0700); a folder owned by another user or reached through
// a symbolic link is refused. Ends with '/'; empty when unusable.
std::string RuntimeFolder();

}  // namespace vexwin32
