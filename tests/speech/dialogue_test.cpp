// The generator's dialogue as it is heard: the real verbia-html on the sim host with a keyboard script
// and a voice of the test's own, judged by the recordings the trace shows reaching the device, in order,
// and by the file it writes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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

const char* const recordingNames[] = {"NVSOMINI", "NVMSGINI", "NVQLNOME", "NVNOMINV", "NVQLARQ", "NVGERA", "NVABORT",
                                      "_VELOC", "_horas", "_trinta", "_minutos"};

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> heard;  // one name per block written; "synth" for anything not recorded
  std::string trace;
  std::string output;  // saida.html
};

class DialogueTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/verbia-speech-dialogue-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    folder_ = made;
    // Our own folders: the mirror of the staged data that the program makes at start never touches them.
    speechfix::writeVoice({"DIFONES", "DIFONES2", "DIFONES3"}, folder_ + "/prefix/drive_c", "teste");
    EXPECT_TRUE(writeHostFile(folder_ + "/prefix/drive_c/windows/VERBIA.INI",
              "[TRADUTOR]\r\nDIRLETRAS=c:\\teste\\letras\r\ndirLetras=c:\\teste\\letras\r\n"
              "DIRDIFONES=c:\\teste\\difones\r\n[NAVORA]\r\nDIRNAVORA=c:\\teste\\navora\r\n"));
    EXPECT_TRUE(writeHostFile(folder_ + "/texto.txt", "ol\xe1\r\n"));
    for (int code = 0; code <= 255; ++code) name(std::string("_").append(std::to_string(code)));
    for (const char* n : recordingNames) name(n);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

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
    EXPECT_TRUE(writeHostFile(folder_ + "/keys.txt", keys));
    std::string program = std::string(VERBIA_BINARY_DIR) + "/generator/verbia-html";
    std::string command = "cd '" + folder_ + "' && " + environment + " VERBIA_HOST=sim VERBIA_PREFIX='" + folder_ +
                          "/prefix' VERBIA_SIM_KEYS=keys.txt VERBIA_SIM_TRACE=trace.txt '" + program +
                          "' </dev/null >stdout.txt 2>stderr.txt";
    int status = system(command.c_str());
    ProgramRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    r.trace = readHostFile(folder_ + "/trace.txt");
    r.output = readHostFile(folder_ + "/saida.html");
    std::istringstream lines(r.trace);
    for (std::string line; std::getline(lines, line);) {
      size_t at = line.find(" fnv=");
      if (line.find(" wave-write ") == std::string::npos || at == std::string::npos) continue;
      uint32_t hash = static_cast<uint32_t>(std::stoul(line.substr(at + 5), nullptr, 16));
      auto found = names_.find(hash);
      std::string label = found != names_.end() ? found->second : "synth";
      if (label == "synth" && !r.heard.empty() && r.heard.back() == "synth") continue;
      r.heard.push_back(label);
    }
    return r;
  }

  std::string folder_;
  std::map<uint32_t, std::string> names_;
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
  ProgramRun r = run("type sai\nkey Ctrl+F4\ntype 3\ntype da.html\nkey F8\nkey Enter\ntype texto.txt\nkey Enter\nkey N\n",
              "VERBIA_SIM_CLOCK=21:30:00");
  ASSERT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_EQ(r.output, "\r\nol&aacute;\r\n");
  std::string all = joined(r.heard);
  EXPECT_NE(all.find("NVQLNOME " + echoOf("sai") + " _VELOC _51 " + echoOf("da.html") +
                     " vinte-e-uma _horas _trinta _minutos NVQLARQ"),
            std::string::npos)
      << all;
}

}  // namespace
