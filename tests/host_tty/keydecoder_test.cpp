#include "hosts/tty/keydecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"

namespace {

constexpr unsigned S = hostShift, C = hostCtrl, A = hostAlt;

struct Want {
  int vk;
  unsigned mods;
  int ch;
};
constexpr Want closeRequest{-1, 0, 0};

std::vector<Want> decode(const std::string& bytes, bool timeout) {
  TtyKeyDecoder d;
  std::vector<Want> got;
  TtyKey keys[ttyKeysPerFeed];
  auto take = [&](int n) {
    for (int i = 0; i < n; ++i) {
      got.push_back(keys[i].close ? closeRequest : Want{keys[i].virtualKey, keys[i].modifiers, keys[i].character});
    }
  };
  for (char c : bytes) take(decodeTtyByte(d, static_cast<uint8_t>(c), keys));
  if (timeout) take(flushTtyDecoder(d, keys));
  EXPECT_FALSE(timeout && ttyDecoderPending(d));
  return got;
}

std::string show(const std::vector<Want>& keys) {
  std::string s;
  for (const Want& k : keys)
    s.append("(")
        .append(std::to_string(k.vk))
        .append(",")
        .append(std::to_string(k.mods))
        .append(",")
        .append(std::to_string(k.ch))
        .append(")");
  return s;
}

struct Case {
  const char* bytes;
  std::vector<Want> keys;
  bool timeout = false;  // the bytes are followed by a pause longer than the Esc timeout
};

TEST(TtyKeyDecoder, Sequences) {
  const Case cases[] = {
      // Function keys, xterm and tmux.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {{VK_F1, 0, 0}, {VK_F2, 0, 0}, {VK_F3, 0, 0}, {VK_F4, 0, 0}}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {{VK_F5, 0, 0},
        {VK_F6, 0, 0},
        {VK_F7, 0, 0},
        {VK_F8, 0, 0},
        {VK_F9, 0, 0},
        {VK_F10, 0, 0},
        {VK_F11, 0, 0},
        {VK_F12, 0, 0}}},
      {"\x1b[11~\x1b[14~", {{VK_F1, 0, 0}, {VK_F4, 0, 0}}},
      // Cursor keys in normal and application mode; Home and End in both forms.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {{VK_UP, 0, 0}, {VK_DOWN, 0, 0}, {VK_RIGHT, 0, 0}, {VK_LEFT, 0, 0}}},
      {"\x1bOA\x1bOD", {{VK_UP, 0, 0}, {VK_LEFT, 0, 0}}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF",
       {{VK_HOME, 0, 0}, {VK_END, 0, 0}, {VK_HOME, 0, 0}, {VK_END, 0, 0}, {VK_HOME, 0, 0}, {VK_END, 0, 0}}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {{VK_INSERT, 0, 0}, {VK_DELETE, 0, 0}, {VK_PRIOR, 0, 0}, {VK_NEXT, 0, 0}}},
      {"\x1b[Z", {{VK_TAB, S, 9}}},
      // The modifier parameter.
      {"\x1b[1;5D\x1b[2;5~\x1b[2;2~\x1b[1;5S\x1b[15;5~\x1b[1;2A\x1b[1;3C\x1b[5;6~",
       {{VK_LEFT, C, 0},
        {VK_INSERT, C, 0},
        {VK_INSERT, S, 0},
        {VK_F4, C, 0},
        {VK_F5, C, 0},
        {VK_UP, S, 0},
        {VK_RIGHT, A, 0},
        {VK_PRIOR, C | S, 0}}},
      {"\x1b[1;6S\x1b[1;3S", {{VK_F4, C | S, 0}, {VK_F4, A, 0}}},
      // modifyOtherKeys, both forms.
      {"\x1b[27;5;13~\x1b[27;5;9~\x1b[27;2;13~", {{VK_RETURN, C, 13}, {VK_TAB, C, 0}, {VK_RETURN, S, 13}}},
      {"\x1b[13;5u\x1b[9;5u\x1b[97;5u\x1b[127;5u", {{VK_RETURN, C, 13}, {VK_TAB, C, 0}, {'A', C, 1}, {VK_BACK, C, 8}}},
      {"\x1b[27;3;120~", {{'X', A, 'x'}}},
      // Control bytes.
      {"\r\n\t\x7f\x08", {{VK_RETURN, 0, 13}, {VK_RETURN, C, 13}, {VK_TAB, 0, 9}, {VK_BACK, 0, 8}, {VK_BACK, C, 8}}},
      {"\x03\x04\x19\x1a", {{'C', C, 3}, {'D', C, 4}, {'Y', C, 25}, {'Z', C, 26}}},
      {"\x1c", {{VK_CANCEL, C, 0}}},
      {"\x11", {closeRequest}},
      // Characters: ASCII, UTF-8 into Windows Latin-1, a Latin-1 byte from a terminal that sends it.
      {"aZ5 ;", {{'A', 0, 'a'}, {'Z', S, 'Z'}, {'5', 0, '5'}, {VK_SPACE, 0, ' '}, {0, 0, ';'}}},
      {"\xc3\xa1\xc3\x87\xe2\x82\xac\xc2\xa8", {{0, 0, 0xe1}, {0, 0, 0xc7}, {0, 0, 0x80}, {0, 0, 0xa8}}},
      // A character code page 1252 lacks (a CJK letter, an emoji, U+0151 by modifyOtherKeys) is a key
      // without a character, which the program answers with a beep.
      {"\xe4\xb8\xad"
       "a\xf0\x9f\x98\x80\x1b[337u",
       {{VK_PACKET, 0, 0}, {'A', 0, 'a'}, {VK_PACKET, 0, 0}, {VK_PACKET, 0, 0}}},
      {"\xe1", {{0, 0, 0xe1}}, true},
      {"\xe1x", {{0, 0, 0xe1}, {'X', 0, 'x'}}},
      // Esc alone, and Esc as the Alt prefix.
      {"\x1b", {{VK_ESCAPE, 0, 27}}, true},
      {"\x1b\x1b", {{VK_ESCAPE, 0, 27}, {VK_ESCAPE, 0, 27}}, true},
      {"\x1bx", {{'X', A, 'x'}}},
      {"\x1b\x1bOS", {{VK_F4, A, 0}}},
      {"\x1b\x1b[A", {{VK_UP, A, 0}}},
      {"\x1b\r", {{VK_RETURN, A, 13}}},
      {"\x1b[", {{0, A, '['}}, true},
      {"\x1bO", {{'O', A | S, 'O'}}, true},
      // Replies and reports that are no keys leave nothing, and what follows still decodes.
      {"\x1b[?1;2c\x1b[I\x1b[<0;3;4M"
       "a",
       {{'A', 0, 'a'}}},
      {"\x1b[1;5", {}, true},
      {"\x1b[99~b", {{'B', 0, 'b'}}},
  };
  for (const Case& c : cases) {
    std::vector<Want> got = decode(c.bytes, c.timeout);
    EXPECT_EQ(show(got), show(c.keys)) << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(TtyKeyDecoder, HeldBytesWaitForTheTimeout) {
  TtyKeyDecoder d;
  TtyKey keys[ttyKeysPerFeed];
  EXPECT_EQ(decodeTtyByte(d, 0x1b, keys), 0);
  EXPECT_TRUE(ttyDecoderPending(d));
  EXPECT_EQ(decodeTtyByte(d, '[', keys), 0);
  EXPECT_EQ(decodeTtyByte(d, '2', keys), 0);
  ASSERT_EQ(decodeTtyByte(d, '~', keys), 1);
  EXPECT_EQ(keys[0].virtualKey, VK_INSERT);
  EXPECT_FALSE(ttyDecoderPending(d));

  // Endless garbage never grows past the buffer and decoding recovers.
  for (int i = 0; i < 1000; ++i) decodeTtyByte(d, i == 0 ? 0x1b : '[', keys);
  flushTtyDecoder(d, keys);
  ASSERT_EQ(decodeTtyByte(d, 'q', keys), 1);
  EXPECT_EQ(keys[0].character, 'q');
}

}  // namespace
