// The Favorites menu built from a Favorites folder: sorting, command ids, sub-folders, hidden shortcuts, a
// folder linked into itself, the depth limit, rebuilding only after a change, and the commands.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "LayoutFrame.h"
#include "testsupport/Support.h"

namespace {

using zelora::test::CLayoutFrame;

void Shortcut(const std::string& path, const std::string& address) {
  std::ofstream(path) << "[InternetShortcut]\r\nURL=" << address << "\r\n";
}

std::string Text(CMenu* menu, int position) {
  CString text;
  menu->GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
  return static_cast<const char*>(text);
}

class FavoritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::test::StartQt();
    folder = zelora::test::TempDir("favorites");
    frame = new CLayoutFrame();
    ASSERT_TRUE(frame->Make(640, 480));
    frame->S().SetBool(BoolSetting::kMenuBarShown, 1);
    std::snprintf(frame->favoritesFolder_, sizeof frame->favoritesFolder_, "%s", folder.c_str());
    menu = frame->menu_.GetSubMenu(5);
  }
  void TearDown() override { frame->DestroyWindow(); }
  std::string folder;
  CLayoutFrame* frame = nullptr;
  CMenu* menu = nullptr;
};

TEST_F(FavoritesTest, LinksSortIgnoringCaseAfterTheSubFoldersAndTakeIdsInThatOrder) {
  Shortcut(folder + "/Zoo.url", "http://zoo.example/");
  Shortcut(folder + "/apple.url", "http://apple.example/");
  std::ofstream(folder + "/notes.txt") << "not a shortcut";
  mkdir((folder + "/Travel").c_str(), 0700);
  Shortcut(folder + "/Travel/Trains.URL", "http://trains.example/");
  mkdir((folder + "/empty").c_str(), 0700);
  frame->RebuildFavoritesMenu();

  ASSERT_EQ(menu->GetMenuItemCount(), 6u);
  EXPECT_EQ(menu->GetMenuItemID(0), 935u);  // the fixed items stay
  EXPECT_EQ(Text(menu, 3), "Travel");
  ASSERT_NE(menu->GetSubMenu(3), nullptr);
  EXPECT_EQ(Text(menu, 4), "apple");
  EXPECT_EQ(menu->GetMenuItemID(4), 3587u);
  EXPECT_EQ(Text(menu, 5), "Zoo");
  EXPECT_EQ(menu->GetMenuItemID(5), 3588u);
  CMenu* travel = menu->GetSubMenu(3);
  ASSERT_EQ(travel->GetMenuItemCount(), 1u);
  EXPECT_EQ(travel->GetMenuItemID(0), 3589u);
  EXPECT_EQ(Text(travel, 0), "Trains");

  frame->OnFavorite(3588);
  frame->OnFavorite(3589);
  frame->OnFavorite(3585);  // a fixed item: no address
  frame->OnFavorite(4000);  // none
  EXPECT_EQ(frame->navigated, (std::vector<std::string>{"http://zoo.example/", "http://trains.example/"}));
}

TEST_F(FavoritesTest, HiddenShortcutsLinkedFoldersAndDeepFoldersAreLeftOut) {
  mkdir((folder + "/hidden").c_str(), 0700);
  Shortcut(folder + "/hidden/.secret.url", "http://secret.example/");
  ASSERT_EQ(symlink(folder.c_str(), (folder + "/loop").c_str()), 0);  // a folder linked into itself
  std::string deep = folder;
  for (int level = 1; level <= 10; ++level) {
    deep += "/level" + std::to_string(level);
    mkdir(deep.c_str(), 0700);
    Shortcut(deep + "/page" + std::to_string(level) + ".url", "http://deep.example/");
  }
  frame->RebuildFavoritesMenu();

  // Only the chain of levels: no pop-up for the hidden shortcut or the link.
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  EXPECT_EQ(Text(menu, 3), "level1");
  int levels = 0;
  for (CMenu* m = menu->GetSubMenu(3); m; ++levels) {
    const int count = static_cast<int>(m->GetMenuItemCount());
    m = count > 1 ? m->GetSubMenu(0) : nullptr;  // the next level comes before the level's link
  }
  EXPECT_EQ(levels, 8);
}

TEST_F(FavoritesTest, TheMenuIsRebuiltOnlyWhenTheFolderChanged) {
  Shortcut(folder + "/one.url", "http://one.example/");
  frame->RebuildFavoritesMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  menu->AppendMenu(MF_STRING, 9999, "marker");
  frame->RebuildFavoritesMenu();
  EXPECT_EQ(menu->GetMenuItemCount(), 5u);  // nothing changed on disk: the menu stays as it is

  usleep(20000);
  Shortcut(folder + "/two.url", "http://two.example/");
  frame->RebuildFavoritesMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 5u);
  EXPECT_EQ(Text(menu, 3), "one");
  EXPECT_EQ(Text(menu, 4), "two");

  frame->S().SetBool(BoolSetting::kMenuBarShown, 0);  // no menu bar: nothing is built
  menu->AppendMenu(MF_STRING, 9999, "marker");
  usleep(20000);
  Shortcut(folder + "/three.url", "http://three.example/");
  frame->RebuildFavoritesMenu();
  EXPECT_EQ(menu->GetMenuItemCount(), 6u);
}

}  // namespace
