// The station: the folder that holds everything a running Zelora system shares between its processes (the
// registry database, named shared memory, named mutexes and events, the window directory, registered
// messages, the clipboard), and the other folders the layer resolves paths against.
//
// Where Linux differs, this layer decides:
// - Station folder: $ZELORA_STATION if set, else $XDG_CONFIG_HOME/zelora, else ~/.config/zelora. Created 0700
//   on first use.
// - Volatile folder: /dev/shm/zelora-<uid>-<digest> (falls back to the station's "run" sub-folder when
//   /dev/shm is unusable). It holds the backing files of named kernel objects; the digest is taken of the
//   station path, so two stations never meet. It is made when a process first asks for it (VolatileDir), not
//   before: a process that makes no named object leaves none behind.
// - Data folder: where files that the system writes "beside its programs" really go. $ZELORA_STATION/data
//   when a station is named explicitly (tests, separate installations), else $XDG_DATA_HOME/zelora, else
//   ~/.local/share/zelora.
// - Program folder: the installation's top folder, where the browser lies, found from the running
//   executable's own place: its folder, or the parent of that folder for the programs that lie in a
//   sub-folder of their own (tov/ and tts/), so that every program and module of one installation resolves
//   names against the same folder from any current folder. $ZELORA_PROGRAM_DIR overrides it for tests only
//   (they run from build/tests and point it at build/zelora).
//
// All paths are UTF-8 with '/' separators and no trailing slash. Files the layer creates are 0600, folders 0700.
//
// Trust. Another user who can write into the station could plant tables, hooks or a registry of theirs, so
// (as ssh does with its folders) the station, its "run" and "data" folders, the volatile folder at every use,
// and the registry files must be owned by the user and writable by nobody else, and every folder above them
// owned by the user or root and writable by nobody else unless sticky (as /tmp). A station that fails is
// refused: the process says which path and why on stderr and ends with kRefusedExitCode, having touched nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::station {

const std::string& StationDir();
const std::string& VolatileDir();
const std::string& DataDir();
const std::string& ProgramDir();

// 16 hex digits identifying the station (a digest of its canonical path and the user id).
const std::string& Digest();

// What a path must be to be trusted.
enum class Trust {
  kFolder,   // a folder of the station: ours alone
  kFile,     // a file of the station: a regular file, ours alone, not reached through a link
  kLibrary,  // a library to load into this process: owned by us or root, writable by nobody else, in a folder
            // nobody else may write
};

// Why `path` can't be trusted as `kind` (a sentence fragment such as "it is writable by other users"), or an
// empty string when it can. A missing path is trusted only with `mayBeMissing` (its existing folders are still
// looked at). `sharedSystemFolder` accepts a sticky folder of root that everyone may write, such as /dev/shm.
std::string UntrustedReason(const std::string& path, Trust kind, bool mayBeMissing = false,
                            bool sharedSystemFolder = false);

// The exit code of a process that refused its station.
constexpr int kRefusedExitCode = 78;

// Refuses the station: writes "zelora: refusing the station: <path>: <reason>" to stderr and ends the process
// at once (no exit handlers run, so nothing more of the station is touched).
[[noreturn]] void Refuse(const std::string& path, const std::string& reason);

// Creates the folder and its parents (0700) when missing; true when it exists afterwards.
bool EnsureDir(const std::string& path);

// A file name safe to use inside VolatileDir for a named object: kind and name, with every byte outside
// [A-Za-z0-9._-] hex-escaped, so any name (with '\', '/', blanks ...) maps to exactly one file.
std::string VolatileName(std::string_view kind, std::string_view name);

// Runs a program of the installation (`words[0]` is its path, the rest its arguments) and waits for it, at most
// `limitMs`, after which it is killed. It starts with the default handling of every signal and none blocked,
// whatever this process blocks, and its standard output goes nowhere (its errors stay on this process's standard
// error). Its exit code, or -1 when it could not start, was killed or outlasted the limit.
int RunInstalledProgram(const std::vector<std::string>& words, unsigned limitMs);

// Forgets the cached folders so that the next call reads the environment again. Only for tests that
// switch stations inside one process.
void ResetForTesting();

}  // namespace zelora::station

ZELORA_API_END
