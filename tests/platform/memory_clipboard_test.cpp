// Global memory handles and the clipboard's CF_TEXT.
#include <cstring>

#include <gtest/gtest.h>

#include "hosts/sim/sim.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

// Follows one handle through its life. Two locks give the same pointer and a count of 2; the first
// unlock leaves 1 and returns true, the second reaches 0 and returns false, and a further one
// stays false.
TEST(GlobalMemory, HandlesCountLocksAndRefuseWhatIsGone) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 65535);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GlobalSize(h), 65535u);
  uint8_t* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0] | p[65534], 0);  // zero-filled
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(platformGlobalLockCount(h), 2);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_FALSE(GlobalUnlock(h));
  // GlobalFree returns 0 on success and the handle itself on failure, as the second call below
  // shows.
  EXPECT_EQ(GlobalFree(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);  // a freed handle is refused
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFF0u), 0u);  // absurd sizes fail with 0
}

TEST(Clipboard, TextGoesToTheHostAndComesBack) {
  resetPlatformAndSim();
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);  // not open
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);  // empty
  EmptyClipboard();
  // Four characters and their NUL take five of the six bytes.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
  std::memcpy(GlobalLock(h), "ma\xe7\xe3", 5);
  // From here the clipboard owns the block, so the test unlocks it but never frees it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  GlobalUnlock(h);
  CloseClipboard();
  char text[16];
  ASSERT_TRUE(simClipboard(text, sizeof text));
  EXPECT_STREQ(text, "ma\xe7\xe3");
  EXPECT_TRUE(traceHas("clipboard-set maçã"));

  // Puts text on the host's side without SetClipboardData, so GetClipboardData has to supply a
  // handle for it.
  simSetClipboard("abcdefgh");
  ASSERT_TRUE(OpenClipboard(0));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, 0u);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "abcdefgh");
  GlobalUnlock(got);
  CloseClipboard();
}

}  // namespace
