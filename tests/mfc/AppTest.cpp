// The application object: the whole command line, the registry profile under the company and the title
// from the resource module, and Run without a main window.
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "mfc/App.h"
#include "mfc/Image.h"
#include "testsupport/QtApp.h"
#include "win/module.h"
#include "win/registry.h"

TEST(App, CommandLineAndRegistryProfile) {
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(LoadLibraryA(ZELORA_TEST_BUNDLES "/mfctestres.dll")));
  CWinApp app("fallback");
  char a0[] = "/opt/zel/zel", a1[] = "/nl", a2[] = "http://example.org/a b";
  char* argv[] = {a0, a1, a2, nullptr};
  app.SetCommandLine(3, argv);
  EXPECT_EQ(app.m_strCmdLine, "/opt/zel/zel /nl \"http://example.org/a b\"");
  EXPECT_STREQ(app.m_lpCmdLine, "/nl \"http://example.org/a b\"");

  EXPECT_FALSE(app.WriteProfileInt("Settings", "Count", 5));  // no company yet: no profile
  app.SetRegistryKey("Orv");
  EXPECT_EQ(app.m_strProfileName, "Zelora Test");
  EXPECT_EQ(app.GetProfileInt("Settings", "Count", 9), 9u);
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", 5));
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "value"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Count", 9), 5u);
  EXPECT_EQ(app.GetProfileString("Settings", "Name"), "value");
  EXPECT_EQ(app.GetProfileString("Settings", "Count", "text wanted"), "text wanted");  // a DWORD is no text
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orv\\Zelora Test\\Settings", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // With no main window the loop has nothing to wait for.
  EXPECT_EQ(app.Run(), 0);
  AfxSetResourceHandle(nullptr);
}

TEST(App, BitmapsAndIconsFromTheBundle) {
  zelora::test::StartQt();
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(LoadLibraryA(ZELORA_TEST_BUNDLES "/mfctestres.dll")));
  CWinApp app;
  HICON icon = app.LoadIcon(136);  // a PNG
  ASSERT_TRUE(icon);
  EXPECT_EQ(zelora::mfc::IconPixmap(icon)->width(), 16);
  EXPECT_EQ(app.LoadIcon(137), nullptr);
  CBitmap bitmap;  // a BMP
  ASSERT_TRUE(bitmap.LoadBitmap(219));
  EXPECT_EQ(bitmap.GetSize().cx, 4);
  EXPECT_EQ(bitmap.GetSize().cy, 2);
  EXPECT_EQ(bitmap.Pixmap()->toImage().pixelColor(0, 0), QColor(255, 0, 255));
  EXPECT_FALSE(bitmap.LoadBitmap(220));
  AfxSetResourceHandle(nullptr);
}
