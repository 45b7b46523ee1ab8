// The user's own folders, resolved in one place for every program and library: the home folder and the XDG
// base folders that hold configuration and data. An XDG variable counts only when it holds an absolute path;
// a relative one is ignored, as the XDG base directory rules ask, so that no folder depends on the current
// folder of the program that reads it. Paths have no trailing '/'.
#pragma once

#include <string>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::userfolders {

// $HOME when set, else the account's home folder, else "/".
std::string Home();
// $XDG_CONFIG_HOME, else ~/.config.
std::string Config();
// $XDG_DATA_HOME, else ~/.local/share.
std::string Data();
// $XDG_CACHE_HOME, else ~/.cache.
std::string Cache();
// The session's runtime folder, for a program about to start the toolkit: $XDG_RUNTIME_DIR when it holds an
// absolute path. A session without one (a login through su, a plain console) gets a private folder of the
// user's own instead, zelora/runtime in Cache(), made with mode 0700 and named in XDG_RUNTIME_DIR for this
// process and the programs it starts; the toolkit would otherwise make one in the shared temporary folder and
// warn. Empty, with the variable left alone, when that folder cannot be made ours.
std::string PrepareRuntime();

}  // namespace zelora::userfolders

ZELORA_API_END
