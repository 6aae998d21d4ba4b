// The generator's dialogue as it is heard: the real verbia-html on the sim host with a keyboard script
// and a voice of the test's own, judged by the recordings the trace shows reaching the device, in order,
// and by the file it writes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "speech/speechinternal.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 16777619u;
  }
  return h;
}

const char* const recordingNames[] = {"NVMSGINI", "NVQLNOME", "NVNOMINV", "NVQLARQ", "NVGERA",  "NVABORT",
                                      "NVEXISTE", "NVMESMO",  "_DEL",     "_VELOC",  "_horas",  "_trinta",
                                      "_minutos", "_ERREXEC", "_ERR101",  "_ERRFIM", "_TECLENT"};
constexpr int welcomeSamples = 4000;  // NVSOMINI is long enough for a key to land in it (363 ms)

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> heard;  // one name per block written; "synth" for anything not recorded
  std::string trace;
  std::string output;  // saida.html
};

// A folder of its own for the program: the current folder, with texto.txt in it, and a data folder
// with a voice of the test's own, whose every recording can be told apart by its samples.
class Session {
 public:
  Session() {
    char pattern[] = "/tmp/verbia-speech-dialogue-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder_ = made != nullptr ? made : "/tmp/verbia-speech-dialogue-none";
    // Our own folders: the mirror of the staged data that the program makes at start never touches them.
    speechfix::writeVoice({"DIFONES", "DIFONES2", "DIFONES3"}, folder_ + "/prefix/drive_c", "teste");
    std::vector<uint8_t> welcome(welcomeSamples, 120);
    welcome[0] = 7;
    std::vector<uint8_t> file = speechfix::recordingFileBytes(welcome);
    EXPECT_TRUE(writeHostFile(path("prefix/drive_c/teste/navora/NVSOMINI.wav"), std::string(file.begin(), file.end())));
    names_[fnv1a(welcome)] = "NVSOMINI";
    EXPECT_TRUE(writeHostFile(folder_ + "/prefix/drive_c/windows/VERBIA.INI",
                              "[TRADUTOR]\r\nDIRLETRAS=c:\\teste\\letras\r\ndirLetras=c:\\teste\\letras\r\n"
                              "DIRDIFONES=c:\\teste\\difones\r\n[NAVORA]\r\nDIRNAVORA=c:\\teste\\navora\r\n"));
    EXPECT_TRUE(writeHostFile(path("texto.txt"), "ol\xe1\r\n"));
    for (int code = 0; code <= 255; ++code) name(std::string("_").append(std::to_string(code)));
    for (const char* n : recordingNames) name(n);
    std::vector<uint8_t> beep;
    for (int i = 0; i < 600; ++i)
      beep.push_back(static_cast<uint8_t>(std::vector<int>{128, 112, 96, 80, 64, 80, 96, 112}[i % 8]));
    beep.push_back(128);
    names_[fnv1a(beep)] = "beep";
  }
  ~Session() { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& relative) const { return folder_ + "/" + relative; }

  void name(const std::string& recording) { names_[fnv1a(speechfix::recordingSamples(recording))] = recording; }
  void nameJoined(const std::vector<std::string>& recordings, const std::string& label) {
    std::vector<uint8_t> all;
    for (const std::string& r : recordings) {
      std::vector<uint8_t> s = speechfix::recordingSamples(r);
      all.insert(all.end(), s.begin(), s.end());
    }
    names_[fnv1a(all)] = label;
  }

  ProgramRun run(const std::string& keys, const std::string& environment = "") {
    EXPECT_TRUE(writeHostFile(path("keys.txt"), keys));
    std::string program = std::string(VERBIA_BINARY_DIR) + "/generator/verbia-html";
    std::string command = "cd '" + folder_ + "' && " + environment + " VERBIA_HOST=sim VERBIA_PREFIX='" + folder_ +
                          "/prefix' VERBIA_SIM_KEYS=keys.txt VERBIA_SIM_TRACE=trace.txt '" + program +
                          "' </dev/null >stdout.txt 2>stderr.txt";
    int status = system(command.c_str());
    ProgramRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    r.trace = readHostFile(path("trace.txt"));
    r.output = readHostFile(path("saida.html"));
    std::istringstream lines(r.trace);
    for (std::string line; std::getline(lines, line);) {
      size_t at = line.find(" fnv=");
      if (line.find(" wave-write ") == std::string::npos || at == std::string::npos) continue;
      uint32_t hash = static_cast<uint32_t>(std::stoul(line.substr(at + 5), nullptr, 16));
      auto found = names_.find(hash);
      std::string label = found != names_.end() ? found->second : "synth";
      if (line.find(" 11025 8 1 " + std::to_string(alertToneSamples) + " ") != std::string::npos) label = "alert";
      if (label == "synth" && !r.heard.empty() && r.heard.back() == "synth") continue;
      r.heard.push_back(label);
    }
    return r;
  }

 private:
  std::string folder_;
  std::map<uint32_t, std::string> names_;
};

class DialogueTest : public testing::Test {
 protected:
  ProgramRun run(const std::string& keys, const std::string& environment = "") {
    return session_.run(keys, environment);
  }
  void nameJoined(const std::vector<std::string>& recordings, const std::string& label) {
    session_.nameJoined(recordings, label);
  }
  Session session_;
};

std::string joined(const std::vector<std::string>& v) {
  std::string all;
  for (const std::string& s : v) all += (all.empty() ? "" : " ") + s;
  return all;
}

std::string echoOf(const std::string& typed) {
  std::string all;
  for (unsigned char c : typed) all.append(all.empty() ? "_" : " _").append(std::to_string(c));
  return all;
}

TEST_F(DialogueTest, AWholeSessionIsHeardInOrder) {
  ProgramRun r = run("type saida.html\nkey Enter\ntype texto.txt\nkey Enter\nkey S\n");
  ASSERT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_EQ(r.output, "\r\nol&aacute;<br>\r\n");
  // The question goes through the synthesiser (with empty rules it says the letters S and N by their
  // recordings), its marks are recordings; the answer s is said; then the closing prompt.
  EXPECT_EQ(joined(r.heard), "NVSOMINI NVMSGINI NVQLNOME " + echoOf("saida.html") + " NVQLARQ " + echoOf("texto.txt") +
                                 " synth _63 _40 _115 _47 _110 _41 _115 NVGERA")
      << r.trace;
  EXPECT_NE(r.trace.find(" screen 06 Deseja quebra de linha ?(S/N)\n"), std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find(" screen 07 Fim do programa.\n"), std::string::npos) << r.trace;
}

TEST_F(DialogueTest, NoOutputNameEndsWithTheAbortPrompt) {
  ProgramRun r = run("key Enter\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(joined(r.heard), "NVSOMINI NVMSGINI NVQLNOME NVABORT");
}

TEST_F(DialogueTest, CtrlF4ChangesTheSpeedInTheMiddleOfTheNameAndF8SaysTheTime) {
  nameJoined({"_vinte", "_e", "_uma"}, "vinte-e-uma");
  ProgramRun r =
      run("type sai\nkey Ctrl+F4\ntype 3\ntype da.html\nkey F8\nkey Enter\ntype texto.txt\nkey Enter\nkey N\n",
          "VERBIA_SIM_CLOCK=21:30:00");
  ASSERT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_EQ(r.output, "\r\nol&aacute;\r\n");
  std::string all = joined(r.heard);
  EXPECT_NE(all.find("NVQLNOME " + echoOf("sai") + " _VELOC _51 " + echoOf("da.html") +
                     " vinte-e-uma _horas _trinta _minutos NVQLARQ"),
            std::string::npos)
      << all;
}

// The text named as the output is refused with words of its own: the file is there, so "invalid or
// missing" would be wrong.
TEST_F(DialogueTest, TheOutputNamedAsTheTextIsRefusedInItsOwnWords) {
  ProgramRun r = run("type texto.txt\nkey Enter\ntype texto.txt\nkey Enter\nkey Enter\n");
  EXPECT_EQ(r.exitCode, 0) << r.trace;
  std::string all = joined(r.heard);
  EXPECT_NE(all.find(echoOf("texto.txt") + " NVMESMO NVQLARQ NVABORT"), std::string::npos) << all;
  EXPECT_NE(r.trace.find(" Esse arquivo e o arquivo a gerar !\n"), std::string::npos) << r.trace;
}

// A fatal run-time error in the real program (the output on a full disk) is heard: the tone, the error
// in words, what it means, how to go on; again for another key; Enter ends with the error's number.
TEST_F(DialogueTest, AFatalErrorIsHeardAndRepeated) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  nameJoined({"_cento", "_e", "_um"}, "cento-e-um");
  ProgramRun r = run("type /dev/full\nkey Enter\ntype texto.txt\nkey Enter\nkey N\nkey Esc\nkey Enter\n");
  EXPECT_EQ(r.exitCode, 101) << r.trace;
  const std::string box = "alert _ERREXEC cento-e-um _ERR101 _ERRFIM _TECLENT";
  std::string all = joined(r.heard);
  EXPECT_NE(all.find("_110 " + box + " " + box), std::string::npos) << all;
  EXPECT_EQ(all.substr(all.size() - box.size()), box) << "nothing after the box";
  EXPECT_NE(r.trace.find(" message-box Runtime error 101 at writeTextTo\n"), std::string::npos) << r.trace;
}

// The dialogue without traps: what a new user met (a file replaced unawares, a control byte in a name,
// names of today cut, no way out at the second question, Enter during the welcome ending the run), one
// whole run each, judged by the files left, what was heard, the screen and the exit code.
const std::string absent = "<absent>";

std::string fileOrAbsent(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? readHostFile(path) : absent;
}

struct TrapCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // in the folder before the run
  std::string keys;
  int exitCode;
  std::vector<std::pair<std::string, std::string>> after;  // in the folder after it (or absent)
  std::string heard;                                       // a run of what was heard, labels joined by blanks
  std::vector<std::string> shown;                          // rows of the last screen
};

TEST(DialogueTraps, EachEndsAsTheUserExpects) {
  const std::string old(5276, 'v');  // a page made before
  const std::string page = "\r\nol&aacute;\r\n";
  const std::string answer = "type texto.txt\nkey Enter\nkey N\n";
  const std::string fresh = "type saida.html\nkey Enter\n";
  const std::string existing = "type index.html\nkey Enter\n";
  const std::string warned =
      "Esse arquivo j\xc3\xa1 existe e ser\xc3\xa1 substitu\xc3\xad"
      "do no fim.";
  const std::string end = "Fim do programa.";
  const std::string school = "Documentos/Faculdade/trabalho-final-de-semestre.txt";   // 51 characters
  const std::string report = "relatorio-anual-da-associacao-de-moradores-2024.html";  // 52
  const std::string longest = std::string(250, 'r') + ".html";                        // 255
  const TrapCase cases[] = {
      // An existing file: said so, and kept until the last answer (the ways out at that answer are
      // GeneratorDialogue.TheOldOutputIsKeptUntilTheLastAnswer).
      {"an existing file is said to be there and replaced after the last answer",
       {{"index.html", old}},
       existing + answer,
       0,
       {{"index.html", page}},
       echoOf("index.html") + " NVEXISTE NVQLARQ",
       {warned}},
      {"no text named keeps it",
       {{"index.html", old}},
       existing + "key Enter\n",
       0,
       {{"index.html", old}},
       "NVQLARQ NVABORT",
       {end}},
      {"a name in other letters is another file",
       {{"notas.html", "velho"}},
       "type Notas.html\nkey Enter\n" + answer,
       0,
       {{"notas.html", "velho"}, {"Notas.html", page}},
       echoOf("Notas.html") + " NVQLARQ",
       {}},
      // No control byte in a name.
      {"Ctrl+Backspace erases as Backspace does",
       {},
       "type novox\nkey Ctrl+Backspace\ntype .html\nkey Enter\n" + answer,
       0,
       {{"novo.html", page}, {"novo\x7f.html", absent}},
       "_120 _DEL _120 _46",
       {}},
      // Names of today.
      {"names of 51 and 52 characters",
       {{school, "ol\xe1\r\n"}},
       "type " + report + "\nkey Enter\ntype " + school + "\nkey Enter\nkey N\n",
       0,
       {{report, page}},
       "",
       {}},
      // The 256th character beeps; the next comes typed ahead during that beep, with an Enter after it:
      // it is refused too (its beep silenced by the Enter waiting), and the Enter ends the field.
      {"255 characters, and an Enter typed ahead into the full field",
       {},
       "type " + longest + "\nwait 20\npace 60\ntype xy\nwait 1\nkey Enter\npace 0\n" + answer,
       0,
       {{longest, page}},
       echoOf(".html") + " beep NVQLARQ",
       {}},
      // A way out at the second question; nothing left behind by any way out.
      {"no text named ends the run", {}, fresh + "key Enter\n", 0, {{"saida.html", absent}}, "NVQLARQ NVABORT", {end}},
      {"Esc on the empty field ends it too",
       {},
       fresh + "key Esc\n",
       0,
       {{"saida.html", absent}},
       "NVQLARQ NVABORT",
       {end}},
      {"Ctrl+Break at the second question leaves no file",
       {},
       fresh + "key Ctrl+Break\nclose\n",
       255,
       {{"saida.html", absent}},
       "",
       {}},
      {"closing the window leaves no file", {}, fresh + "close\n", 255, {{"saida.html", absent}}, "", {}},
      // A run cut off with no exit hook run, as a signal would: the script runs out at the second question.
      {"a run that stops dead leaves no file", {}, fresh, 3, {{"saida.html", absent}}, "", {}},
      // Skipping the welcome.
      {"Enter during the welcome only silences it",
       {},
       "wait 100\nkey Enter\n" + fresh + answer,
       0,
       {{"saida.html", page}},
       "NVSOMINI NVQLNOME " + echoOf("saida.html") + " NVQLARQ",
       {}},
      {"Esc during the welcome the same",
       {},
       "wait 100\nkey Esc\n" + fresh + answer,
       0,
       {{"saida.html", page}},
       "NVSOMINI NVQLNOME _115",
       {}},
      {"a letter typed ahead goes to the field, which it silences",
       {},
       "wait 100\n" + fresh + answer,
       0,
       {{"saida.html", page}},
       "NVSOMINI " + echoOf("saida.html") + " NVQLARQ",
       {}},
  };
  for (const TrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    for (const auto& [name, bytes] : c.files) EXPECT_TRUE(writeHostFile(s.path(name), bytes));
    ProgramRun r = s.run(c.keys);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.trace;
    for (const auto& [name, bytes] : c.after) EXPECT_EQ(fileOrAbsent(s.path(name)), bytes) << name;
    std::string all = joined(r.heard);
    EXPECT_NE(all.find(c.heard), std::string::npos) << all.substr(all.size() > 300 ? all.size() - 300 : 0);
    for (const std::string& row : c.shown) EXPECT_NE(r.trace.find(" " + row + "\n"), std::string::npos) << row;
  }
}

// A link on drive C: could lead out of the data folder, so it is never created through: refused at the
// question, with the question's own message, and asked again.
TEST(DialogueTraps, ALinkOnDriveCIsRefusedAtTheQuestion) {
  Session s;
  EXPECT_TRUE(writeHostFile(s.path("alvo.html"), "alvo"));
  ASSERT_EQ(symlink(s.path("alvo.html").c_str(), s.path("prefix/drive_c/elo.html").c_str()), 0);
  ProgramRun r =
      s.run("type c:\\elo.html\nkey Enter\ntype c:\\novo.html\nkey Enter\ntype texto.txt\nkey Enter\nkey N\n");
  EXPECT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_NE(r.trace.find(" Nome de arquivo Invalido !\n"), std::string::npos) << r.trace;
  EXPECT_NE(joined(r.heard).find(echoOf("c:\\elo.html") + " NVNOMINV NVQLNOME"), std::string::npos);
  EXPECT_EQ(readHostFile(s.path("alvo.html")), "alvo");
  EXPECT_EQ(readHostFile(s.path("prefix/drive_c/novo.html")), "\r\nol&aacute;\r\n");
}

}  // namespace
