// The key translation: what each key queues in the key buffer while the program runs, and the keys
// that come while it is full.
#include "tests/console/consoletest.h"

namespace {

using KeysTest = ConsoleTest;

TEST_F(KeysTest, KeysQueueTheirDosCodes) {
  struct Case {
    const char* script;
    std::vector<int> codes;
  } cases[] = {
      {"key F1", {0, 59}},
      {"key Ctrl+F1", {0, 94}},
      {"key Shift+F1", {0, 59}},
      {"key F11\nkey Ctrl+F12", {0, 69, 0, 105}},
      {"key Insert", {0, 82}},
      {"key Ctrl+Insert", {0, 255}},
      {"key Shift+Insert", {0, 254}},
      {"key Ctrl+Shift+Insert", {0, 255}},
      {"key Shift+Delete\nkey Ctrl+Delete", {0, 83, 0, 83}},
      {"key Ctrl+PageUp\nkey Ctrl+PageDown", {0, 132, 0, 118}},
      {"key Ctrl+Up\nkey Ctrl+Down", {0, 72, 0, 80}},
      {"key Ctrl+Left\nkey Right\nkey Ctrl+Home\nkey End", {0, 115, 0, 77, 0, 119, 0, 79}},
      {"key Ctrl+Backspace\nkey Backspace", {127, 8}},
      {"key Ctrl+Enter\nkey Enter", {10, 13}},
      {"key Ctrl+C", {3}},
      {"key Esc\nkey Tab\nkey Space", {27, 9, 32}},
      {"type aZ9\xc3\xa7", {'a', 'Z', '9', 0xE7}},
      {"key Packet", {0, noCharacterKeyCode}},  // a character outside Windows Latin-1
      // Alt with Ctrl is no system key: the Alt code comes from the key-down.
      {"key Alt+Ctrl+Q\nkey Alt+Ctrl+1\nkey Alt+Ctrl+0", {0, 16, 0, 120, 0, 129}},
      // While the program runs, system keys get the platform's handling and queue nothing.
      {"key Alt+X\nkey F10\nkey Alt+F1\nkey Alt+Tab\nkey Alt+Esc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(keysAfterScript(c.script), c.codes);
  }
  EXPECT_TRUE(consoleWindowExists());
}

// Keys that come while the 64 bytes of the buffer are taken wait behind them, in their order: none is
// dropped, an extended key stays whole.
TEST_F(KeysTest, KeysBeyondAFullBufferWaitInOrder) {
  struct Case {
    int lettersFirst;
    const char* then;
    std::vector<int> tail;  // what follows the letters
  } cases[] = {
      {62, "key F1", {0, 59}},         {63, "key F1\ntype b\ntype c", {0, 59, 'b', 'c'}},
      {63, "key Alt+Ctrl+Q", {0, 16}}, {64, "type b\nkey Home", {'b', 0, 71}},
      {300, "key Enter", {13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    std::vector<int> expected(static_cast<size_t>(c.lettersFirst), 'a');
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(keysAfterScript("type " + std::string(static_cast<size_t>(c.lettersFirst), 'a') + "\n" + c.then),
              expected);
  }
}

TEST_F(KeysTest, KeysTypedDuringADelayWaitForTheReader) {
  uint64_t start = simNowMs();
  loadScript("wait 200\ntype a\nwait 300\nkey F2\nwait 100\ntype b\n");
  delayMs(1000);
  uint64_t elapsed = simNowMs() - start;
  EXPECT_GE(elapsed, 1000u);
  EXPECT_LT(elapsed, 1100u);
  EXPECT_EQ(queuedKeyCount(), 4);
  std::vector<int> codes;
  while (queuedKeyCount() > 0) codes.push_back(readKey());
  EXPECT_EQ(codes, (std::vector<int>{'a', 0, 60, 'b'}));
}

// readKey waits; it returns the oldest byte and an extended key takes two calls.
TEST_F(KeysTest, ReadKeyWaitsForTheNextKey) {
  uint64_t start = simNowMs();
  loadScript("wait 500\nkey Up\ntype x");
  EXPECT_EQ(readKey(), 0);
  EXPECT_GE(simNowMs() - start, 500u);
  EXPECT_EQ(readKey(), 72);
  EXPECT_EQ(readKey(), 'x');
  EXPECT_FALSE(keyPressed());
}

}  // namespace
