// The user's home and XDG base folders: what the environment gives, what is ignored, and the defaults.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

// A session without a runtime folder gets a private one in the user's cache folder, never one in /tmp; a session
// that has one keeps it.
TEST(UserFolders, RuntimeFolderIsTheSessionsOrAPrivateOneInTheHome) {
  char made[] = "/tmp/userfolders-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string cache = std::string(made) + "/cache", own = cache + "/zelora/runtime";
  const std::optional<std::string> unset;
  struct Case {
    std::optional<std::string> runtime;
    std::optional<mode_t> existing;  // the mode of a private folder already there
    std::string want;
  } cases[] = {
      {"/run/user/1000", std::nullopt, "/run/user/1000"},
      {unset, std::nullopt, own},
      {"", std::nullopt, own},
      {"relative/run", std::nullopt, own},
      {unset, 0755, own},  // closed to others again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("XDG_RUNTIME_DIR=" + c.runtime.value_or("(unset)"));
    std::filesystem::remove_all(cache);
    if (c.existing) {
      std::filesystem::create_directories(own);
      chmod(own.c_str(), *c.existing);
    }
    ScopedVariable cacheHome("XDG_CACHE_HOME", cache), runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(zelora::userfolders::PrepareRuntime(), c.want);
    const char* now = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(now ? std::string(now) : std::string("(unset)"), c.want);
    struct stat st {};
    if (c.want == own) {
      ASSERT_EQ(lstat(own.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    } else {
      EXPECT_FALSE(std::filesystem::exists(cache));
    }
  }
  // A link where the folder should be is not taken: the toolkit then chooses.
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(cache + "/zelora");
  std::filesystem::create_directory_symlink(made, own);
  {
    ScopedVariable cacheHome("XDG_CACHE_HOME", cache), runtime("XDG_RUNTIME_DIR", unset);
    EXPECT_EQ(zelora::userfolders::PrepareRuntime(), "");
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
  }
  std::filesystem::remove_all(made);
}

}  // namespace
