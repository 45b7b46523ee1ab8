#include <cstring>
#include <gtest/gtest.h>

#include "win/memory.h"

TEST(GlobalMemory, MoveableBlocksLockUnlockAndResize) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_TRUE(p);
  EXPECT_NE(static_cast<void*>(p), h);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  strcpy(p, "clipboard");
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);

  // Locked: it may not move to grow.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), h);  // the handle stays, the memory may move
  EXPECT_EQ(GlobalSize(h), 1u << 20);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(p, "clipboard");
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, FixedBlocksAreTheirOwnAddress) {
  auto* p = static_cast<char*>(LocalAlloc(LPTR, 8));
  ASSERT_TRUE(p);
  EXPECT_EQ(LocalLock(p), p);
  EXPECT_EQ(LocalSize(p), 8u);
  EXPECT_EQ(LocalReAlloc(p, 4, 0), p);  // shrinking stays in place
  EXPECT_EQ(LocalReAlloc(p, 4096, 0), nullptr);
  strcpy(p, "abc");
  auto* q = static_cast<char*>(LocalReAlloc(p, 4096, LMEM_MOVEABLE));
  ASSERT_TRUE(q);
  EXPECT_STREQ(q, "abc");
  EXPECT_EQ(LocalFree(q), nullptr);
}

TEST(GlobalMemory, StaleAndForeignHandlesAreRejected) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_EQ(GlobalFree(h), nullptr);
  int local = 0;
  for (HGLOBAL bad : {h, static_cast<HGLOBAL>(&local)}) {
    EXPECT_EQ(GlobalFree(bad), bad);  // a second free changes nothing
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalReAlloc(bad, 8, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalFlags(bad), static_cast<UINT>(GMEM_INVALID_HANDLE));
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}
