// The spoken line editor: every key of its tables, the word moves and F1, copy and paste, F4, Ctrl+F4,
// F8, and the field on the screen. Where the cursor ends up shows as the place of a '#' typed last.
#include <filesystem>

#include "console/console.h"
#include "hosts/sim/sim.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "synth/synth.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

using EditorTest = SpeechTest;
using speechfix::heardText;
using speechfix::join;
using speechfix::synthLabel;

struct Edited {
  std::string text;
  int ending;
};

// Edits a field of 10 characters at column 1 of row 5 with the keys of the script.
Edited editTen(const std::string& script, const std::string& initial = "") {
  loadScript(script);
  ShortText field = text(initial);
  int ending = editSpokenField(field, 1, 5, 10, 80);
  EXPECT_EQ(simPendingEvents(), 0) << "keys left over";
  return {str(field), ending};
}

struct KeyCase {
  const char* what;
  std::string script;
  std::string text;
  int ending;
  std::string heard;
};

void runCases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    speechfix::clearHeard();
    Edited e = editTen(c.script);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.ending, c.ending);
    EXPECT_EQ(heardText(), c.heard);
  }
}

TEST_F(EditorTest, SingleByteKeys) {
  startVoice();
  runCases({
      {"typing and Enter", "type abc\nkey Enter", "abc", 13, "_97 _98 _99"},
      {"Ctrl+Enter", "type a\nkey Ctrl+Enter", "a", 10, "_97"},
      {"Esc keeps the edit", "type xyz\nkey Esc", "xyz", 27, "_120 _121 _122"},
      {"Tab", "key Tab", "", 9, ""},
      {"Backspace", "type ab\nkey Backspace\ntype #\nkey Enter", "a#", 13, "_97 _98 _DEL _98 _35"},
      {"Backspace at 1", "key Backspace\ntype #\nkey Enter", "#", 13, "beep _35"},
      {"Ctrl+C says the position", "type ab\nkey Ctrl+C\nkey Enter", "ab", 13,
       join({"_97 _98 _tres", synthLabel(" ")})},
      {"Ctrl+D blanks to the end", "type abcd\nkey Left\nkey Left\nkey Ctrl+D\ntype #\nkey Enter", "ab#", 13,
       "_97 _98 _99 _100 _100 _99 _APFCPO _35"},
      {"Ctrl+Y blanks all", "type abc\nkey Ctrl+Y\ntype #\nkey Enter", "#", 13, "_97 _98 _99 _CPOAPA _35"},
      {"\xc3\xae reads the field", "type ab\ntype \xc3\xae\ntype #\nkey Enter", "ab#", 13,
       "_97 _98 " + synthLabel("ab" + std::string(9, ' ')) + " _35"},
      {"\xc3\xaf is ignored", "type a\xc3\xaf#\nkey Enter", "a#", 13, "_97 _35"},
      {"other control codes", "key Ctrl+A\nkey Ctrl+Z\ntype #\nkey Enter", "#", 13, "_35"},
      // A character outside Windows Latin-1, typed or pasted into a terminal, cannot go in: a beep says so.
      {"a character with no code here", "type a\nkey Packet\ntype b\nkey Enter", "ab", 13, "_97 beep _98"},
      // Ctrl+Backspace comes as 127 (the window host, and a terminal's ^H, which the tty host takes as
      // Backspace with Ctrl): it erases as Backspace does and is heard the same.
      {"Ctrl+Backspace erases", "type ab\nkey Ctrl+Backspace\ntype #\nkey Enter", "a#", 13, "_97 _98 _DEL _98 _35"},
      {"Ctrl+Backspace at 1", "key Ctrl+Backspace\ntype #\nkey Enter", "#", 13, "beep _35"},
      {"full field", "type abcdefghij\ntype k\nkey Enter", "abcdefghij", 13,
       "_97 _98 _99 _100 _101 _102 _103 _104 _105 _106 beep"},
      {"insert into a full field", "type abcdefghij\nkey Home\ntype #\nkey Enter", "#abcdefghi", 13,
       "_97 _98 _99 _100 _101 _102 _103 _104 _105 _106 _35"},
  });
  EXPECT_TRUE(std::filesystem::exists(testDriveCPath("calaboca.$$$")));
}

TEST_F(EditorTest, ExtendedKeys) {
  startVoice();
  runCases({
      {"Left says the character reached", "type ab\nkey Left\ntype #\nkey Enter", "a#b", 13, "_97 _98 _98 _35"},
      {"Left at 1", "key Left\nkey Enter", "", 13, "beep"},
      {"Right says the character left", "type ab\nkey Home\nkey Right\ntype #\nkey Enter", "a#b", 13,
       "_97 _98 _97 _35"},
      {"Right at the maximum", "type abcdefghi\nkey Right\nkey Right\nkey Enter", "abcdefghi", 13,
       "_97 _98 _99 _100 _101 _102 _103 _104 _105 beep beep"},
      {"Home and End", "type a b\nkey Home\ntype #\nkey End\ntype #\nkey Enter", "#a b#", 13, "_97 _32 _98 _35 _35"},
      {"End in a blank field", "key End\ntype #\nkey Enter", "#", 13, "_35"},
      {"Delete", "type abc\nkey Home\nkey Delete\ntype #\nkey Enter", "#bc", 13, "_97 _98 _99 _DEL _97 _35"},
      {"Ctrl+Delete", "type abc\nkey Home\nkey Ctrl+Delete\nkey Enter", "bc", 13, "_97 _98 _99 _DEL _97"},
      // After the field's last place nothing is under the cursor: a beep, the field unchanged.
      {"Delete past the last place", "type abcdefghij\nkey Delete\nkey Enter", "abcdefghij", 13,
       "_97 _98 _99 _100 _101 _102 _103 _104 _105 _106 beep"},
      {"F4 twice", "key F4\ntype a\nkey F4\ntype b\nkey Enter", "ab", 13, "_FALDLG _FALACI _98"},
      {"Ctrl+F1 reads all of it", "type a\nkey Ctrl+F1\nkey Enter", "a", 13,
       std::string("_97 ").append(synthLabel(std::string("a").append(10, ' ')))},
      {"Up", "type a\nkey Up", "a", 72, "_97"},
      {"Down", "key Down", "", 80, ""},
      {"Page Up", "key PageUp", "", 73, ""},
      {"Insert", "key Insert", "", 82, ""},
      {"F2", "key F2", "", 60, ""},
  });
}

TEST_F(EditorTest, EchoOffHoldsIntoTheNextEditing) {
  startVoice();
  EXPECT_EQ(editTen("key F4\ntype ab\nkey Enter").text, "ab");
  EXPECT_FALSE(echoTyping());
  EXPECT_EQ(editTen("type cd\nkey Enter").text, "cd");
  EXPECT_EQ(heardText(), "_FALDLG");
  editTen("key F4\nkey Enter");
  EXPECT_TRUE(echoTyping());
}

TEST_F(EditorTest, WordMovesAndF1) {
  startVoice();
  runCases({
      {"Ctrl+Right to the next word", "type um dois\nkey Home\nkey Ctrl+Right\ntype #\nkey Enter", "um #dois", 13,
       "_117 _109 _32 _100 _111 _105 _115 click _35"},
      {"Ctrl+Right with no word ahead", "type um dois\nkey Home\nkey Ctrl+Right\nkey Ctrl+Right\ntype #\nkey Enter",
       "um dois#", 13, "_117 _109 _32 _100 _111 _105 _115 click beep _35"},
      {"Ctrl+Left back to its start",
       "type um dois\nkey Home\nkey Ctrl+Right\nkey Ctrl+Right\nkey Ctrl+Left\ntype #\nkey Enter", "um #dois", 13,
       "_117 _109 _32 _100 _111 _105 _115 click beep click _35"},
      {"Ctrl+Left with no word behind", "type  a\nkey Home\nkey Right\nkey Ctrl+Left\ntype #\nkey Enter", "# a", 13,
       "_32 _97 _32 beep _35"},
      {"Ctrl+Right over digits", "type 12ab 3\nkey Home\nkey Ctrl+Right\ntype #\nkey Enter", "12#ab 3", 13,
       "_49 _50 _97 _98 _32 _51 click _35"},
      {"a mark after a word counts with it", "type casa.\nkey Ctrl+Left\ntype #\nkey Enter", "#casa.", 13,
       "_99 _97 _115 _97 _46 click _35"},
      {"F1 spells consonants, speaks the rest, then beeps", "type bcd xyz\nkey Home\nkey F1\nkey F1\nkey F1\nkey Enter",
       "bcd xyz", 13, "_98 _99 _100 _32 _120 _121 _122 _98 _99 _100 " + synthLabel("xyz ") + " beep"},
      {"F1 on numbers", "type 12-3\nkey Home\nkey F1\nkey F1\ntype #\nkey Enter", "12-3#", 13,
       join({"_49 _50 _45 _51 _doze", synthLabel(" "), "_45 _tres", synthLabel(" "), "_35"})},
      {"F1 on a symbol", "type +a\nkey Home\nkey F1\ntype #\nkey Enter", "+#a", 13, "_43 _97 _43 _35"},
      {"F1 with only blanks ahead keeps the position", "type a\nkey F1\ntype #\nkey Enter", "a#", 13, "_97 beep _35"},
  });
}

TEST_F(EditorTest, CopyAndPaste) {
  startVoice();
  char clip[300];
  editTen("type ab c\nkey Ctrl+Insert\nkey Enter");
  ASSERT_TRUE(simClipboard(clip, sizeof clip));
  EXPECT_STREQ(clip, "ab c");
  editTen("type abcdefghij\nkey Ctrl+Insert\nkey Enter");
  ASSERT_TRUE(simClipboard(clip, sizeof clip));
  EXPECT_STREQ(clip, "abcdefghij");
  editTen("key Ctrl+Insert\nkey Enter");
  ASSERT_TRUE(simClipboard(clip, sizeof clip));
  EXPECT_STREQ(clip, "");

  // What does not go in is cut with a beep: the rest of a line too long, and control characters,
  // which would hide in a file name.
  struct Case {
    const char* clipboard;
    const char* expected;  // after "type xyz", Home, paste, "type #"
    const char* heard;     // after the echo of xyz
  } cases[] = {
      {"uno\r\ndos", "uno#", "_35"},
      {"a\nb", "a#", "_35"},
      {"", "#", "_35"},
      {"0123456789", "0123456789", "beep"},  // fits; the # after it does not
      {"0123456789abc", "0123456789", "beep beep"},
      {"a\tb\x1b"
       "c\x7f",
       "abc#", "beep _35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    simSetClipboard(c.clipboard);
    speechfix::clearHeard();
    EXPECT_EQ(editTen("type xyz\nkey Home\nkey Shift+Insert\ntype #\nkey Enter").text, c.expected);
    EXPECT_EQ(heardText(), std::string("_120 _121 _122 ") + c.heard);
  }
}

TEST_F(EditorTest, F8SaysTheTime) {
  startVoice();
  editTen("time 21:30\nkey F8\nkey Enter");
  EXPECT_EQ(heardText(), "_vinte+_e+_uma _horas _trinta _minutos");
}

TEST_F(EditorTest, CtrlF4ChangesTheSpeedAndTheEditingGoesOn) {
  startVoice();
  EXPECT_EQ(str(synthSettings().diphoneDatabaseName), "DIFONES3");
  Edited e = editTen("type a\nkey Ctrl+F4\ntype 4\ntype b\nkey Enter");
  EXPECT_EQ(e.text, "ab");
  EXPECT_EQ(str(synthSettings().diphoneDatabaseName), "DIFONES2");
  EXPECT_TRUE(soundSettings().compressPeriods);
  EXPECT_TRUE(diphoneIndexLoaded());
  EXPECT_EQ(str(soundDirectory()), "c:\\verbia\\som\\navora\\");
  // _VELOC and the key are heard before the new speed's compression touches anything.
  EXPECT_EQ(heardText().substr(0, 15), "_97 _VELOC _52 ");

  speechfix::clearHeard();
  e = editTen("type a\nkey Ctrl+F4\nkey Esc\ntype b\nkey Enter");
  EXPECT_EQ(e.text, "ab");
  EXPECT_EQ(str(synthSettings().diphoneDatabaseName), "DIFONES2");  // unchanged
  EXPECT_TRUE(soundSettings().compressPeriods);

  // Keys typed quickly after Ctrl+F4 are all said; the last one counts: 1 here.
  e = editTen("key Ctrl+F4\nwait 1\npace 1\ntype 51\nkey Enter");
  EXPECT_EQ(str(synthSettings().diphoneDatabaseName), "DIFONES");
  EXPECT_FALSE(soundSettings().compressPeriods);
}

std::vector<std::string>& screensSeen() {
  static std::vector<std::string> rows;
  return rows;
}

void keepRowOneOnY(const std::string& label) {
  if (label == "_121") screensSeen().push_back(screenRow(1));
}

// After "Qual o nome do arquivo a gerar : " (33 columns) the field holds a whole name of 255
// characters and shows 46 of them, the row's last cell kept for the cursor; the view follows the cursor.
TEST_F(EditorTest, ReadSpokenLineHolds255CharactersAndScrollsWithinTheRow) {
  startVoice();
  const std::string q(33, 'Q');
  writeText(q.c_str());
  screensSeen().clear();
  speechfix::setHeardHook(keepRowOneOnY);
  // y is the 254th character; z, the 256th, is not taken; Left twice comes back to y and says it.
  loadScript("type " + std::string(253, 'x') + "yxz\nkey Left\nkey Left\nkey Enter");
  ShortText line;
  readSpokenLine(line);
  EXPECT_EQ(str(line), std::string(253, 'x') + "yx");
  std::vector<std::string> h = speechfix::heard();
  ASSERT_EQ(h.size(), 258u);
  EXPECT_EQ(h[253] + " " + h[254] + " " + h[255] + " " + h[256] + " " + h[257], "_121 _120 beep _120 _121");
  ASSERT_EQ(screensSeen().size(), 2u);
  // Typing: the view ends at the last character typed before y, the cursor's cell after it.
  EXPECT_EQ(screensSeen()[0], q + std::string(46, 'x'));
  EXPECT_EQ(screensSeen()[1], q + std::string(44, 'x') + "yx");
  // The end of the editing shows the name from its start.
  EXPECT_EQ(screenRow(1), q + std::string(46, 'x'));
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(cursorColumn(), 1);
}

// Row 25 and row 24 each time the 47th character's recording is heard.
void keepScreenOnY(const std::string& label) {
  if (label == "_121") screensSeen().push_back(screenRow(25) + "|" + screenRow(24));
}

TEST_F(EditorTest, OnTheLastRowTheViewShiftsAndTheScreenDoesNotScroll) {
  startVoice();
  moveCursor(1, 24);
  writeText("row above");
  moveCursor(1, 25);
  writeText(std::string(33, 'Q').c_str());
  screensSeen().clear();
  speechfix::setHeardHook(keepScreenOnY);
  // y is the 47th character; Left then says it again, after the field was redrawn.
  loadScript("type " + std::string(46, 'x') + "y\nkey Left\nkey Enter");
  ShortText line;
  EXPECT_EQ(editSpokenField(line, 34, 25, 47, 80), 13);
  EXPECT_EQ(str(line), std::string(46, 'x') + "y");
  const std::string q(33, 'Q');
  ASSERT_EQ(screensSeen().size(), 2u);
  // The echo of y is not written into the screen's last cell; the redraw shifts the view by one.
  EXPECT_EQ(screensSeen()[0], q + std::string(46, 'x') + "|row above");
  EXPECT_EQ(screensSeen()[1], q + std::string(45, 'x') + "y|row above");
  // The end of the editing shows the field from its start: 46 of its 47 characters.
  EXPECT_EQ(screenRow(25), q + std::string(46, 'x'));
  EXPECT_EQ(screenRow(24), "row above");
}

}  // namespace
