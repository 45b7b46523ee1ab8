// The user's home and XDG base folders: what the environment gives, what is ignored, and the defaults.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "win/userfolders.h"

namespace {

// Sets or unsets a variable for the length of a scope, and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string AccountHome() {
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

TEST(UserFolders, FollowTheEnvironmentAndIgnoreRelativeXdgFolders) {
  const std::optional<std::string> unset;
  struct Case {
    std::optional<std::string> home, config, data;
    std::string wantHome, wantConfig, wantData;
  } cases[] = {
      {"/h/ann", unset, unset, "/h/ann", "/h/ann/.config", "/h/ann/.local/share"},
      {"/h/ann/", "/c/", "/d//", "/h/ann", "/c", "/d"},
      // A relative folder would make the station depend on the current folder of whichever program runs.
      {"/h/ann", "cfg", "data/here", "/h/ann", "/h/ann/.config", "/h/ann/.local/share"},
      {"/h/ann", "", "", "/h/ann", "/h/ann/.config", "/h/ann/.local/share"},
      {"/", unset, unset, "/", "/.config", "/.local/share"},
      {"", unset, "/d", AccountHome(), AccountHome() + "/.config", "/d"},
      {unset, "/c", unset, AccountHome(), "/c", AccountHome() + "/.local/share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("HOME=" + c.home.value_or("(unset)") + " XDG_CONFIG_HOME=" + c.config.value_or("(unset)") +
                 " XDG_DATA_HOME=" + c.data.value_or("(unset)"));
    ScopedVariable home("HOME", c.home), config("XDG_CONFIG_HOME", c.config), data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(zelora::userfolders::Home(), c.wantHome);
    EXPECT_EQ(zelora::userfolders::Config(), c.wantConfig);
    EXPECT_EQ(zelora::userfolders::Data(), c.wantData);
  }
}

}  // namespace
