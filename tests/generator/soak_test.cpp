// A soak of the whole program: 200 random sessions of the real verbia-html on the sim host, each with
// its own fixed seed. A session types and edits with every key of the line editor, at every speed
// (keys as the program asks for them, keys timed to cut its speech short, keys all at once as a paste),
// changes the speech speed, asks for words, the field and the time, copies and pastes, names files that
// cannot be used, and sometimes ends the program with Ctrl+Break or by closing the window at any point.
// Each session is planned so that what it must come to is known: which file is converted into which
// (or none), with or without <br>, and how the program ends. The judge is outside the program: the
// exit code (0, 3 or 255, never an error's), every file of the session's folder byte for byte (a page
// only where one was asked for, equal to the conversion worked out by tests/support/conversionmodel.h;
// every other file untouched; nothing more), and no sanitizer report. A failing seed is printed with
// its script and the folder is kept, so that it can be replayed: VERBIA_SOAK_SEED=N runs that one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/generator/programrun.h"
#include "tests/support/conversionmodel.h"
#include "tests/support/support.h"

namespace {

constexpr int soakSeeds = 200;
constexpr int soakShards = 8;  // tests of their own, so that ctest runs them side by side

// Our own draws from the engine (whose sequence the standard fixes), so a seed means the same session
// with every standard library.
struct Random {
  explicit Random(uint32_t seed) : engine(seed) {}
  uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(engine() % n); }
  uint32_t between(uint32_t low, uint32_t high) { return low + below(high - low + 1); }
  bool percent(uint32_t p) { return below(100) < p; }
  const std::string& pick(const std::vector<std::string>& v) { return v[below(static_cast<uint32_t>(v.size()))]; }
  std::mt19937 engine;
};

std::string utf8(const std::string& latin1) {
  std::string out;
  for (char c : latin1) out += utf8Of(static_cast<uint8_t>(c));
  return out;
}

// A script's text for characters of code page 1252, the field's own (its 0x80..0x9F are € and the
// like, which a script writes as those characters).
std::string scriptText(const std::string& cp1252) {
  std::string out;
  for (char c : cp1252) out += utf8Of(unicodeFromCp1252(static_cast<uint8_t>(c)));
  return out;
}

// ---- texts ---------------------------------------------------------------------------------------

const char accented[] =
    "\xe1\xe0\xe2\xe3\xe7\xe9\xea\xed\xf3\xf4\xf5\xfa\xfc\xf1\xc1\xc0\xc2\xc3\xc7\xc9\xca\xcd"
    "\xd3\xd4\xd5\xda\xdc\xd1\xa8\xbf\xe8\xf6";
const char plain[] = "abcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789 .,;:!?-&<>\"'()";

uint8_t textByte(Random& r, bool latin1) {
  uint32_t roll = r.below(100);
  if (roll < 60 || !latin1) return static_cast<uint8_t>(plain[r.below(sizeof plain - 1)]);
  if (roll < 85) return static_cast<uint8_t>(accented[r.below(sizeof accented - 1)]);
  if (roll < 90) return static_cast<uint8_t>(r.between(0, 31));  // tabs and other control bytes
  return static_cast<uint8_t>(r.between(128, 255));
}

std::string textCharacter(Random& r, bool asUtf8) {
  if (!asUtf8) {
    uint8_t b = textByte(r, true);
    return b == 13 || b == 10 || b == 26 ? std::string(" ") : std::string(1, static_cast<char>(b));
  }
  static const uint32_t beyond[] = {0x2018, 0x2019, 0x201C, 0x201D, 0x2014, 0x20AC, 0x151,   0x1F600, 0xFEFF,
                                    0x85,   0x9F,   0x100,  0x7FF,  0x800,  0xFFFF, 0x10000, 0x10FFFF};
  uint32_t roll = r.below(100);
  if (roll < 60) return std::string(1, plain[r.below(sizeof plain - 1)]);
  if (roll < 85) return utf8(std::string(1, accented[r.below(sizeof accented - 1)]));
  return utf8Of(beyond[r.below(sizeof beyond / sizeof beyond[0])]);
}

// A text file as users have them: Latin-1 or UTF-8 (a byte-order mark or not), or UTF-8 with one flaw
// that makes it Latin-1 after all; CR LF, LF or CR line ends, mixed; short lines, long ones, now and
// then one longer than the program's buffers; sometimes a Ctrl-Z with more after it.
std::string randomText(Random& r) {
  enum Kind { ascii, latin1, utf8Text, utf8Bom, flawedUtf8, kinds };
  Kind kind = static_cast<Kind>(r.below(kinds));
  bool asUtf8 = kind == utf8Text || kind == utf8Bom || kind == flawedUtf8;
  std::string text = kind == utf8Bom ? "\xef\xbb\xbf" : "";
  int lines = static_cast<int>(r.below(25));
  bool hugeDone = false;
  static const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  for (int line = 0; line < lines; ++line) {
    uint32_t roll = r.below(100);
    uint32_t length = roll < 70 ? r.below(60) : roll < 92 ? r.between(60, 400) : roll < 98 ? r.between(400, 5000) : 0;
    if (roll >= 98 && !hugeDone) {
      length = r.between(100000, 300000);  // past the 64 KiB look-ahead and the 256 KiB buffer
      hugeDone = true;
    }
    for (uint32_t i = 0; i < length; ++i)
      text += kind == ascii ? std::string(1, plain[r.below(sizeof plain - 1)]) : textCharacter(r, asUtf8);
    if (line + 1 < lines || r.percent(50)) text += ends[r.below(5)];
  }
  if (kind == flawedUtf8) {
    static const char* const flaws[] = {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xf5\x80",
                                        "\xe2\x82", "\xc3"};
    const char* flaw = flaws[r.below(7)];
    if (r.percent(30)) {
      text += flaw;  // a character cut by the end, or another flaw last
    } else {
      text.insert(r.below(static_cast<uint32_t>(text.size() + 1)), flaw);
    }
  }
  if (r.percent(12)) {
    std::string after = r.percent(50) ? "depois \xe9 ignorado\r\n" : "\xff\xfe\x80 nada disso";
    text.insert(r.below(static_cast<uint32_t>(text.size() + 1)), "\x1a" + after);
  }
  return text;
}

// ---- keyboard scripts ----------------------------------------------------------------------------

// Keys that act in a field without ending it.
const std::vector<std::string> editingKeys = {"Backspace",    "Ctrl+Backspace",
                                              "Ctrl+H",       "Delete",
                                              "Shift+Delete", "Ctrl+Delete",
                                              "Left",         "Right",
                                              "Home",         "End",
                                              "Ctrl+Left",    "Ctrl+Right",
                                              "F1",           "Shift+F1",
                                              "Ctrl+F1",      "Ctrl+C",
                                              "Ctrl+D",       "Ctrl+Y",
                                              "Ctrl+Insert",  "Ctrl+Shift+Insert",
                                              "Shift+Insert", "F4",
                                              "F8",           "Packet",
                                              "Space",        "Alt+X",
                                              "Alt+F1",       "F10",
                                              "Ctrl+A",       "Ctrl+Z",
                                              "Ctrl+Q",       "Ctrl+S"};
// Keys that end a field: the four of the editor, and every extended key it has no use for.
const std::vector<std::string> endingKeys = {"Enter",  "Esc",      "Tab", "Ctrl+Enter", "Ctrl+J",
                                             "Ctrl+M", "Ctrl+I",   "Up",  "Down",       "F2",
                                             "Insert", "PageDown", "F12", "Ctrl+Home",  "Alt+Ctrl+Q"};

struct Script {
  std::vector<std::string> lines;
  void add(const std::string& line) { lines.push_back(line); }
  // An event: with no wait (it comes when the program asks for a key), or timed, sometimes 0 ms after
  // the one before (with it, as a paste).
  void timing(Random& r) {
    uint32_t roll = r.below(100);
    if (roll < 45) return;
    add("wait " + std::to_string(roll < 55 ? 0 : roll < 85 ? r.between(1, 300) : r.between(300, 3000)));
  }
  std::string text() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

// Code page 1252's characters of 0x80..0xBF (its five undefined bytes left out: no key makes them).
const char cp1252Own[] =
    "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97\x98\x99"
    "\x9a\x9b\x9c\x9e\x9f\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf"
    "\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf";

std::string typedText(Random& r, uint32_t length) {
  std::string t;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t roll = r.below(100);
    t += roll < 70   ? plain[r.below(sizeof plain - 1)]
         : roll < 92 ? accented[r.below(sizeof accented - 1)]
                     : cp1252Own[r.below(sizeof cp1252Own - 1)];
  }
  return t;
}

// One action in a field that leaves it open.
void editingAction(Random& r, Script& s) {
  uint32_t roll = r.below(100);
  if (roll < 30) {
    bool paced = r.percent(30);
    if (paced) s.add("pace " + std::to_string(r.between(1, 250)));
    s.timing(r);
    s.add("type " + scriptText(typedText(r, r.percent(8) ? r.between(100, 300) : r.between(1, 12))));
    if (paced) s.add("pace 0");
  } else if (roll < 80) {
    s.timing(r);
    s.add("key " + r.pick(editingKeys));
  } else if (roll < 87) {
    // A speed change asks for its key: both come when asked for, so that no beep before them can drop
    // the first and leave an Enter or Esc meant for it to end the field.
    s.add("key Ctrl+F4");
    s.add(r.pick(
        {"type 1", "type 2", "type 3", "type 4", "type 5", "type 0", "type 9", "type x", "key Esc", "key Enter"}));
  } else if (roll < 93) {
    s.timing(r);
    std::string text = typedText(r, r.percent(10) ? r.between(250, 300) : r.below(20));
    if (r.percent(20)) text.insert(r.below(static_cast<uint32_t>(text.size() + 1)), "\t");
    s.add("clipboard " + scriptText(text));
    if (r.percent(60)) s.add("key Shift+Insert");
  } else if (roll < 97) {
    s.add("time " + std::to_string(r.below(24)) + ":" + std::to_string(10 + r.below(50)));
    s.timing(r);
    s.add("key F8");
  } else {
    s.add("wait " + std::to_string(r.between(1, 4000)));
  }
}

// Ends a field with exactly this name in it, whatever the actions before left there: a key that a
// pending speed change takes (or that goes into the field), the name pasted over the field, and a key
// that ends it; each comes when the program asks for it, so that nothing is typed ahead of a beep.
void enterName(Random& r, Script& s, const std::string& name) {
  s.add("type 3");
  if (name.empty()) {
    s.add("key Ctrl+Y");
  } else {
    s.add("clipboard " + scriptText(name));
    s.add("key Shift+Insert");
  }
  for (uint32_t moves = r.below(3); moves > 0; --moves) {
    s.add("key " + r.pick({"Home", "End", "Left", "Right", "F1", "Ctrl+C", "F4", "Ctrl+Right", "Ctrl+Left"}));
  }
  s.add("key " + (r.percent(60) ? std::string("Enter") : r.pick(endingKeys)));
}

// ---- sessions ------------------------------------------------------------------------------------

// What a session must come to.
struct Outcome {
  bool converted = false;
  std::string output;  // host path of the page, relative to the folder
  std::string input;   // host path of the text converted, relative to the folder
  bool lineBreaks = false;
  std::set<int> exitCodes;
};

struct Session {
  Script script;
  Outcome outcome;
  std::map<std::string, std::string> files;  // the folder before the run: path -> bytes ("/" ends a folder)
  std::string description;                   // the plan, for a failure's report
};

// Ends the program here: Ctrl+Break (then, in the final wait, maybe a key or two and maybe the window
// closed), the window's close, or Alt+F4. Returns the exit codes it can come to.
std::set<int> cutShort(Random& r, Script& s) {
  uint32_t roll = r.below(3);
  s.timing(r);
  if (roll == 1) {
    s.add("close");
    return {255};
  }
  if (roll == 2) {
    s.add("key Alt+F4");
    return {255};
  }
  s.add("key Ctrl+Break");
  for (uint32_t keys = r.below(3); keys > 0; --keys) {
    s.timing(r);
    s.add(r.percent(50) ? "key " + r.pick(editingKeys) : "type x");
  }
  if (r.percent(60)) {
    s.timing(r);
    s.add("close");
    return {255};
  }
  return {3};  // nothing more will come: the sim host ends the wait as starved
}

Session planSession(uint32_t seed, const std::string& folder) {
  Random r(seed);
  Session session;
  Script& s = session.script;
  Outcome& o = session.outcome;
  std::string& plan = session.description;

  const bool oldPage = r.percent(60);
  session.files["sub/"] = "";
  session.files["a.txt"] = randomText(r);
  session.files["b.txt"] = randomText(r);
  session.files[utf8("texto-\xe7.txt")] = randomText(r);
  session.files["sub/in.txt"] = randomText(r);
  if (oldPage) session.files["old.htm"] = "<p>uma p\xe1gina de antes</p>\r\n";

  // Where the run is cut short, if it is: 0 never, 1 in the welcome, 2 and 3 at either name, 4 at the
  // last question, 5 while the program says goodbye.
  const uint32_t cutAt = r.percent(70) ? 0 : r.between(1, 5);

  // The welcome: heard out, silenced by Enter or Esc, or typed over.
  uint32_t welcome = r.below(100);
  if (cutAt == 1) {
    s.add("wait " + std::to_string(r.between(0, 5000)));
    o.exitCodes = cutShort(r, s);
    plan = "cut short in the welcome";
    return session;
  }
  if (welcome < 30) {
    s.add("wait " + std::to_string(r.between(100, 3000)));  // inside the first prompt
    s.add(r.percent(50) ? "key Enter" : "key Esc");
  } else if (welcome < 50) {
    s.add("wait " + std::to_string(r.between(100, 3000)));
    s.add("type " + scriptText(typedText(r, r.between(1, 8))));
  }

  // The page's name, maybe after one that cannot be written.
  struct Name {
    std::string typed;  // Latin-1, as the field holds it
    std::string host;   // the file it names, relative to the folder
  };
  std::string longName;
  for (uint32_t n = r.between(100, 250); n > 0; --n) longName += "abcdefghijklmnopqrstuvwxyz0123456789_-"[r.below(38)];
  std::string folderDos = folder;
  for (char& c : folderDos) c = c == '/' ? '\\' : c;
  const std::vector<Name> outputs = {{"saida.htm", "saida.htm"},
                                     {"old.htm", "old.htm"},
                                     {"OLD.HTM", "OLD.HTM"},  // made beside old.htm: a name to create is exact
                                     {longName + ".htm", longName + ".htm"},
                                     {"p\xe1gina-\xe7.htm", utf8("p\xe1gina-\xe7.htm")},
                                     {"sub/out.htm", "sub/out.htm"},
                                     {"SUB\\Out.htm", "sub/Out.htm"},
                                     {folder + "/abs.htm", "abs.htm"},
                                     {folderDos + "\\abs2.htm", "abs2.htm"},
                                     {"", ""}};
  Name output = outputs[r.below(static_cast<uint32_t>(outputs.size()))];
  if (r.percent(20)) {
    for (uint32_t n = r.below(3); n > 0; --n) editingAction(r, s);
    enterName(r, s, r.pick({"semPasta/x.htm", "sub", "a*b.htm", "x|y.htm", "dois:pontos.htm", "nao/ha/x.htm"}));
  }
  uint32_t actions = r.below(9);
  uint32_t cutAfter = r.below(actions + 1);
  for (uint32_t i = 0; i < actions; ++i) {
    if (cutAt == 2 && i == cutAfter) break;
    editingAction(r, s);
  }
  plan = "page " + utf8(output.typed);
  if (cutAt == 2) {
    o.exitCodes = cutShort(r, s);
    plan += ", cut short at its question";
    return session;
  }
  enterName(r, s, output.typed);
  if (output.typed.empty()) {
    o.exitCodes = {0};  // no name: the program ends without making anything
    plan += " (none)";
    return session;
  }
  const bool replaces = session.files.count(output.host) != 0;

  // The text's name, maybe after names that open nothing or name the page itself.
  const std::vector<Name> inputs = {{"a.txt", "a.txt"},
                                    {"A.TXT", "a.txt"},  // a name to read is found in other letters
                                    {"b.txt", "b.txt"},
                                    {"texto-\xe7.txt", utf8("texto-\xe7.txt")},
                                    {"TEXTO-\xc7.TXT", utf8("texto-\xe7.txt")},
                                    {"sub/in.txt", "sub/in.txt"},
                                    {"SUB\\IN.TXT", "sub/in.txt"},
                                    {folder + "/b.txt", "b.txt"},
                                    {"", ""}};
  Name input = inputs[r.below(static_cast<uint32_t>(inputs.size()))];
  if (r.percent(25)) {
    std::vector<std::string> refused = {"nao.txt", "sub"};
    if (replaces) refused.push_back(output.typed);  // the page itself: "Esse arquivo e o arquivo a gerar !"
    for (uint32_t n = r.below(3); n > 0; --n) editingAction(r, s);
    enterName(r, s, r.pick(refused));
  }
  actions = r.below(9);
  cutAfter = r.below(actions + 1);
  for (uint32_t i = 0; i < actions; ++i) {
    if (cutAt == 3 && i == cutAfter) break;
    editingAction(r, s);
  }
  plan += ", text " + utf8(input.typed);
  if (cutAt == 3) {
    o.exitCodes = cutShort(r, s);
    plan += ", cut short at its question";
    return session;
  }
  enterName(r, s, input.typed);
  if (input.typed.empty()) {
    o.exitCodes = {0};
    plan += " (none)";
    return session;
  }

  // The last question: the first key after the text's name is its answer.
  if (cutAt == 4) {
    o.exitCodes = cutShort(r, s);
    plan += ", cut short at the last question";
    return session;
  }
  struct Answer {
    const char* line;
    bool yes;
  };
  static const Answer answers[] = {
      {"type s", true},  {"type S", true},     {"key S", true},          {"key Shift+S", true}, {"type n", false},
      {"type N", false}, {"type x", false},    {"key Enter", false},     {"key Esc", false},    {"key Tab", false},
      {"key F1", false}, {"key Space", false}, {"type \xc3\xa7", false}, {"key Ctrl+S", false}, {"key Left", false}};
  const Answer& answer = answers[r.below(sizeof answers / sizeof answers[0])];
  s.timing(r);
  s.add(answer.line);
  o.converted = true;
  o.output = output.host;
  o.input = input.host;
  o.lineBreaks = answer.yes;
  o.exitCodes = {0};
  plan += std::string(", answer ") + answer.line;

  // Goodbye: keys that only cut it short, or the end of the program while it is said.
  if (cutAt == 5) {
    s.add("wait " + std::to_string(r.between(1500, 5000)));  // after the answer's own echo
    std::set<int> codes = cutShort(r, s);
    o.exitCodes.insert(codes.begin(), codes.end());  // or the program was done before
    plan += ", cut short at the goodbye";
  } else if (r.percent(20)) {
    for (uint32_t n = r.between(1, 3); n > 0; --n) {
      s.add("wait " + std::to_string(r.between(0, 2000)));
      s.add(r.pick({"key Esc", "type x", "key F1", "key Enter", "key Ctrl+Y"}));
    }
  }
  return session;
}

// ---- the judge -----------------------------------------------------------------------------------

// Every file and folder under root (folders end in "/"), but the sim host's own files at the top.
void listFolder(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
  DIR* dir = opendir((root + "/" + relative).c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (relative.empty() &&
        (name == "keys.txt" || name == "trace.txt" || name == "stdout.txt" || name == "stderr.txt")) {
      continue;
    }
    std::string path = relative + name;
    struct stat info;
    if (lstat((root + "/" + path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      out[path + "/"] = "";
      listFolder(root, path + "/", out);
    } else {
      out[path] = S_ISREG(info.st_mode) ? readHostFile(root + "/" + path) : "<not a regular file>";
    }
  }
  closedir(dir);
}

std::string shown(const std::string& bytes, size_t limit = 160) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += c >= 32 && c < 127 && c != '\\' ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  if (bytes.size() > limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// What is wrong with the run, or nothing.
std::string judge(const Session& session, const ProgramRun& run, const std::map<std::string, std::string>& after) {
  const Outcome& o = session.outcome;
  std::string wrong;
  if (o.exitCodes.count(run.exitCode) == 0) wrong += "exit code " + std::to_string(run.exitCode) + "\n";
  for (const char* report : {"Sanitizer", "runtime error", "LeakSanitizer"}) {
    if (run.errors.find(report) != std::string::npos) wrong += std::string("standard error holds ") + report + "\n";
  }
  if (run.trace.find(" message-box ") != std::string::npos) wrong += "a message box was shown\n";
  if (run.exitCode == 0 && run.trace.find("Fim do programa.") == std::string::npos)
    wrong += "no \"Fim do programa.\"\n";
  std::map<std::string, std::string> expected = session.files;
  if (o.converted) expected[o.output] = conversionmodel::convertedPage(session.files.at(o.input), o.lineBreaks);
  for (const auto& [path, bytes] : expected) {
    auto found = after.find(path);
    if (found == after.end()) {
      wrong += "missing: " + path + "\n";
    } else if (found->second != bytes) {
      size_t at = 0;
      while (at < bytes.size() && at < found->second.size() && bytes[at] == found->second[at]) ++at;
      size_t from = at > 40 ? at - 40 : 0;
      wrong += "differs: " + path + " from byte " + std::to_string(at) + "\n  expected " + shown(bytes.substr(from)) +
               "\n  found    " + shown(found->second.substr(from)) + "\n";
    }
  }
  for (const auto& [path, bytes] : after) {
    if (expected.count(path) == 0) wrong += "made where nothing was asked for: " + path + "\n";
  }
  return wrong;
}

std::vector<uint32_t> shardSeeds(int shard) {
  std::vector<uint32_t> seeds;
  const char* only = getenv("VERBIA_SOAK_SEED");
  for (uint32_t seed = 1; seed <= soakSeeds; ++seed) {
    if (static_cast<int>((seed - 1) % soakShards) != shard) continue;
    if (only != nullptr && only[0] != 0 && std::to_string(seed) != only) continue;
    seeds.push_back(seed);
  }
  return seeds;
}

class Soak : public testing::TestWithParam<int> {};

TEST_P(Soak, RandomSessionsComeToWhatTheirPlanSays) {
  std::vector<uint32_t> seeds = shardSeeds(GetParam());
  std::string list;
  for (uint32_t seed : seeds) list += " " + std::to_string(seed);
  std::printf("soak seeds:%s\n", list.c_str());
  for (uint32_t seed : seeds) {
    Scenario folder;
    Session session = planSession(seed, folder.folder_);
    for (const auto& [path, bytes] : session.files) {
      if (path.back() == '/') {
        mkdir(folder.path(path).c_str(), 0777);
      } else {
        ASSERT_TRUE(writeHostFile(folder.path(path), bytes));
      }
    }
    ProgramRun run = folder.run(session.script.text());
    std::map<std::string, std::string> after;
    listFolder(folder.folder_, "", after);
    std::string wrong = judge(session, run, after);
    if (getenv("VERBIA_SOAK_VERBOSE") != nullptr) {  // what each session came to, to see the mix
      std::printf("seed %u: exit %d, %s\n", seed, run.exitCode, session.description.c_str());
    }
    if (wrong.empty()) continue;
    folder.keep();
    std::string inputs;
    for (const auto& [path, bytes] : session.files) {
      if (path.back() != '/') inputs += "  " + path + ": " + shown(bytes, 100) + "\n";
    }
    size_t tail = run.trace.size() > 3000 ? run.trace.size() - 3000 : 0;
    ADD_FAILURE() << "soak seed " << seed << " (" << session.description << "):\n"
                  << wrong << "replay: VERBIA_SOAK_SEED=" << seed
                  << " tests/verbia_tests --gtest_filter='Seeds/Soak.*'\n"
                  << "or run the program again: " << folder.command() << "\n"
                  << "the folder is kept: " << folder.folder_ << "\nfiles before:\n"
                  << inputs << "script:\n"
                  << session.script.text() << "standard error:\n"
                  << run.errors << "trace, its end:\n"
                  << run.trace.substr(tail);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, testing::Range(0, soakShards));

}  // namespace
