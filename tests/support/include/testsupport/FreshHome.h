// A fresh home for one run of our programs as a person starts them on a desktop of the test's own (the C++ side
// of tests/smoke/FreshHome.sh): new HOME and XDG folders under `folder` (the session's runtime folder too, as a
// desktop session has one), the test's environment less every variable of ours, of the toolkit, of the desktop
// session and of the test harness, with the private display, the speech recorded to "speech.wav" in `folder`
// (its transcript "speech.txt" beside it) and $BROWSER set, so that the browser offers no modal dialog to become
// the default one. The home's station leaves nothing behind with it: declare the home before the programs that
// use it, so that they have ended when it goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/Support.h"

extern char** environ;

namespace zelora::desktop {

class FreshHome {
 public:
  // `display`: the number of the X display (":" and it is DISPLAY).
  FreshHome(std::string folder, const std::string& display)
      : folder_(std::move(folder)), station_{folder_ + "/config/zelora"} {
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const std::string name = entry.substr(0, entry.find('='));
      const bool ours = name.rfind("ZELORA_", 0) == 0 || name.rfind("XDG_", 0) == 0 || name.rfind("QT_", 0) == 0;
      if (ours || name == "HOME" || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
          name == "DBUS_SESSION_BUS_ADDRESS" || name == "LSAN_OPTIONS" || name == "BROWSER")
        continue;
      env_.push_back(entry);
    }
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
      std::filesystem::create_directories(folder_ + "/" + sub);
    std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all);
    env_.push_back("HOME=" + Home());
    env_.push_back("XDG_CONFIG_HOME=" + folder_ + "/config");
    env_.push_back("XDG_DATA_HOME=" + folder_ + "/data");
    env_.push_back("XDG_CACHE_HOME=" + folder_ + "/cache");
    env_.push_back("XDG_RUNTIME_DIR=" + folder_ + "/runtime");
    env_.push_back("DISPLAY=:" + display);
    env_.push_back("ZELORA_AUDIO_FILE=" + folder_ + "/speech.wav");
    env_.push_back("BROWSER=true");
  }

  FreshHome(const FreshHome&) = delete;
  FreshHome& operator=(const FreshHome&) = delete;

  std::string Home() const { return folder_ + "/home"; }
  // What the programs said, one line an utterance ("heard: ", "cut: " or "said: " and the text).
  std::string Transcript() const { return folder_ + "/speech.txt"; }
  const std::vector<std::string>& Environment() const { return env_; }
  // The words that run `program` (its path and arguments) in this environment alone, for StandIn.
  std::vector<std::string> Command(const std::vector<std::string>& program) const {
    std::vector<std::string> words{zelora::test::FindProgram("env"), "-i"};
    words.insert(words.end(), env_.begin(), env_.end());
    words.insert(words.end(), program.begin(), program.end());
    return words;
  }

 private:
  std::string folder_;
  zelora::test::StationForgottenAtEnd station_;
  std::vector<std::string> env_;
};

}  // namespace zelora::desktop
