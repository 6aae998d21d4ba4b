// The dialogue as a user meets it: the real verbia-html on the sim host, driven by a keyboard script,
// judged by the output file's bytes, the screen in the trace and the exit code.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/generator/programrun.h"
#include "tests/support/support.h"

namespace {

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

const std::string twoLines =
    "ol\xe1\r\nm\xe3"
    "e\r\n";

struct DialogueCase {
  const char* what;
  std::string input;               // bytes of texto.txt
  std::string keys;                // the keyboard script
  std::string output;              // bytes of saida.htm
  std::vector<std::string> shown;  // texts the screen must show
};

std::string answerScript(const std::string& answerLine) {
  return "type saida.htm\nkey Enter\ntype texto.txt\nkey Enter\n" + answerLine + "\n";
}

TEST(GeneratorDialogue, Conversions) {
  const std::string l300 = std::string(300, 'a');
  const DialogueCase cases[] = {
      {"answer s",
       twoLines,
       answerScript("type s"),
       "\r\nol&aacute;<br>\r\nm&atilde;e<br>\r\n",
       {"Programa Gerador de H T M L - Versao Verbia", "Autor : Projeto Verbia",
        "Qual o nome do arquivo a gerar : saida.htm", "Digite o arquivo contendo o texto : texto.txt",
        "Deseja quebra de linha ?(S/N)", "Fim do programa."}},
      {"answer S", twoLines, answerScript("type S"), "\r\nol&aacute;<br>\r\nm&atilde;e<br>\r\n", {}},
      {"answer n", twoLines, answerScript("type n"), "\r\nol&aacute;\r\nm&atilde;e\r\n", {}},
      {"answer N", twoLines, answerScript("type N"), "\r\nol&aacute;\r\nm&atilde;e\r\n", {}},
      {"answer Enter", twoLines, answerScript("key Enter"), "\r\nol&aacute;\r\nm&atilde;e\r\n", {}},
      {"answer Esc", twoLines, answerScript("key Esc"), "\r\nol&aacute;\r\nm&atilde;e\r\n", {}},
      {"empty input", "", answerScript("type s"), "\r\n", {}},
      {"blank lines", "\r\n\r\nx", answerScript("type s"), "\r\n<br>\r\n<br>\r\nx<br>\r\n", {}},
      {"300 characters: the whole line, then the next",
       l300 + "\r\nfim\r\n",
       answerScript("type n"),
       "\r\n" + l300 + "\r\nfim\r\n",
       {}},
      {"LF alone ends a line too",
       "um\ndois\ntr\xeas\n",
       answerScript("type s"),
       "\r\num<br>\r\ndois<br>\r\ntr&ecirc;s<br>\r\n",
       {}},
      {"Ctrl-Z ends the input",
       "antes\r\nmeio\x1a"
       "depois\r\n",
       answerScript("type n"),
       "\r\nantes\r\nmeio\r\n",
       {}},
      {"CR alone ends a line, a last line without its end is read",
       "a\rb",
       answerScript("type n"),
       "\r\na\r\nb\r\n",
       {}},
      // UTF-8 texts: read as characters, the Latin-1 ones as their bytes, the others as references.
      {"UTF-8",
       "a\xc3\xa7\xc3\xa3o \xc3\xa9 \xc3\xbatil\n\xc3\x80 \xc3\xbc \xc2\xa8 \xc3\xa8\n",
       answerScript("type n"),
       "\r\na&ccedil;&atilde;o &eacute; &uacute;til\r\n&Agrave; &#252; &#191; \xe8\r\n",
       {}},
      {"UTF-8 beyond Latin-1",
       "\xe2\x80\x9cOl\xc3\xa1\xe2\x80\x9d \xe2\x80\x94 \xf0\x9f\x98\x80 \xc5\x91\r\n",
       answerScript("type s"),
       "\r\n&#8220;Ol&aacute;&#8221; &#8212; &#128512; &#337;<br>\r\n",
       {}},
      {"UTF-8 with a byte-order mark",
       "\xef\xbb\xbfm\xc3\xa3"
       "e\r\n",
       answerScript("type n"),
       "\r\nm&atilde;e\r\n",
       {}},
      {"Latin-1 that starts like UTF-8",
       "\xc3\xa9 e a\xe7\xe3o\r\n",
       answerScript("type n"),
       "\r\n&Atilde;\xa9 e a&ccedil;&atilde;o\r\n",
       {}},
  };
  for (const DialogueCase& c : cases) {
    Scenario s;
    EXPECT_TRUE(writeHostFile(s.path("texto.txt"), c.input));
    ProgramRun r = s.run(c.keys);
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.trace << r.errors;
    EXPECT_EQ(readHostFile(s.path("saida.htm")), c.output) << c.what;
    for (const std::string& text : c.shown) EXPECT_NE(r.trace.find(text), std::string::npos) << c.what << ": " << text;
    EXPECT_EQ(readHostFile(s.path("texto.txt")), c.input) << c.what << ": the input is left as it was";
  }
}

// Every letter of Latin-1, written in UTF-8, comes out as its Latin-1 byte does.
TEST(GeneratorDialogue, EveryLatin1LetterInUtf8IsConvertedAsItsByte) {
  std::string latin1, utf8;
  for (int c = 0xC0; c <= 0xFF; ++c) {
    latin1 += static_cast<char>(c);
    utf8 += static_cast<char>(0xC0 | c >> 6);
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  std::string outputs[2];
  for (int i = 0; i < 2; ++i) {
    Scenario s;
    EXPECT_TRUE(writeHostFile(s.path("texto.txt"), (i == 0 ? latin1 : utf8) + "\r\n"));
    ProgramRun r = s.run(answerScript("type n"));
    EXPECT_EQ(r.exitCode, 0) << r.trace;
    outputs[i] = readHostFile(s.path("saida.htm"));
  }
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_NE(outputs[0].find("&Agrave;&Aacute;&Acirc;&Atilde;\xc4\xc5\xc6&Ccedil;"), std::string::npos) << outputs[0];
}

TEST(GeneratorDialogue, EmptyOutputNameEndsWithoutAFile) {
  Scenario s;
  ProgramRun r = s.run("key Enter\n");
  EXPECT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_NE(r.trace.find("Fim do programa."), std::string::npos) << r.trace;
  EXPECT_EQ(r.trace.find("Digite o arquivo"), std::string::npos);
  // No file was made beside the scenario's own.
  std::string listing = "ls -A '" + s.path("") +
                        "' | grep -v -e '^keys.txt$' -e '^trace.txt$'"
                        " -e '^stdout.txt$' -e '^stderr.txt$' | grep -q .";
  EXPECT_NE(system(listing.c_str()), 0);
}

TEST(GeneratorDialogue, NamesAskedAgainUntilTheyWork) {
  Scenario s;
  EXPECT_TRUE(writeHostFile(s.path("texto.txt"), twoLines));
  ProgramRun r = s.run(
      "type semPasta/saida.htm\nkey Enter\n"                // no such folder: cannot be created
      "type saidx\nkey Backspace\ntype a.htm\nkey Enter\n"  // a slip mended with Backspace
      "type naoExiste.txt\nkey Enter\n"                     // no such file
      "type naoExiste2.txt\nkey Enter\n"
      "type texto.txt\nkey Enter\n"
      "type s\n");
  EXPECT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_EQ(readHostFile(s.path("saida.htm")), "\r\nol&aacute;<br>\r\nm&atilde;e<br>\r\n");
  EXPECT_NE(r.trace.find("Nome de arquivo Invalido !"), std::string::npos) << r.trace;
  size_t missing = r.trace.find("Esse arquivo nao existe !");
  ASSERT_NE(missing, std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find("Esse arquivo nao existe !", missing + 1), std::string::npos) << "asked twice";
}

// Started in a folder that was then removed: a relative name finds nothing (never a file of the root),
// and names with their folder still work.
TEST(GeneratorDialogue, AWorkingFolderRemovedSendsNoFileElsewhere) {
  Scenario s;
  EXPECT_TRUE(writeHostFile(s.path("texto.txt"), twoLines));
  const std::string name = "verbia-scenario-" + std::to_string(getpid()) + ".htm";  // must never be in /
  ProgramRun r =
      s.run("type " + name + "\nkey Enter\ntype " + s.path("saida.htm") +
                "\nkey Enter\ntype texto.txt\nkey Enter\ntype " + s.path("texto.txt") + "\nkey Enter\ntype n\n",
            "", "mkdir gone && cd gone && rmdir ../gone && ");
  EXPECT_EQ(r.exitCode, 0) << r.trace << r.errors;
  EXPECT_NE(r.trace.find("Nome de arquivo Invalido !"), std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find("Esse arquivo nao existe !"), std::string::npos) << r.trace;
  EXPECT_EQ(readHostFile(s.path("saida.htm")), "\r\nol&aacute;\r\nm&atilde;e\r\n");
  EXPECT_FALSE(exists("/" + name));
  unlink(("/" + name).c_str());
}

TEST(GeneratorDialogue, InputNamedAsTheOutputIsRefusedAndTheTextKept) {
  Scenario s;
  EXPECT_TRUE(writeHostFile(s.path("texto.txt"), twoLines));
  // Ctrl+Break at the second question: the text named as the output must still be whole.
  ProgramRun r = s.run("type texto.txt\nkey Enter\ntype texto.txt\nkey Enter\nkey Ctrl+Break\nclose\n");
  EXPECT_NE(r.trace.find("Esse arquivo e o arquivo a gerar !"), std::string::npos) << r.trace;
  EXPECT_EQ(readHostFile(s.path("texto.txt")), twoLines);

  // Another text given then: the output is written from it.
  EXPECT_TRUE(writeHostFile(s.path("outro.txt"), "x\r\n"));
  r = s.run("type texto.txt\nkey Enter\ntype texto.txt\nkey Enter\ntype outro.txt\nkey Enter\ntype n\n");
  EXPECT_EQ(r.exitCode, 0) << r.trace;
  EXPECT_EQ(readHostFile(s.path("texto.txt")), "\r\nx\r\n");
}

// The answer to "Deseja quebra de linha ?(S/N)" is the last: before it the old output is untouched, and a
// name that named no file has made none, whichever way the run ends there (Ctrl+Break, closing the
// window, a damaged diphone database that is read while the question is spoken).
TEST(GeneratorDialogue, TheOldOutputIsKeptUntilTheLastAnswer) {
  const std::string old = "<p>a page made before</p>\r\n";
  const std::string names = "type texto.txt\nkey Enter\n";
  struct Case {
    const char* what;
    std::string keys;  // after the two names
    bool damagedDatabase;
    int exitCode;
  } cases[] = {
      {"Ctrl+Break", "key Ctrl+Break\nclose\n", false, 255},
      {"the window closed", "close\n", false, 255},
      {"the database read fails", "type s\n", true, 100},
  };
  for (const Case& c : cases) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (existing ? ", an existing output" : ", a new output"));
      Scenario s;
      EXPECT_TRUE(writeHostFile(s.path("texto.txt"), twoLines));
      if (existing) {
        EXPECT_TRUE(writeHostFile(s.path("saida.htm"), old));
      }
      std::string prefix;
      if (c.damagedDatabase) {
        // A data folder of the scenario's own whose settings name a copy of the databases cut short
        // behind their indexes; the rules and the recordings are whole.
        prefix = s.path("prefix");
        const std::string staged = std::string(VERBIA_STAGE_DIR) + "/verbia/som/difones/";
        for (const char* file : {"DIFONES.IND", "DIFONES2.IND", "DIFONES3.IND", "regras.rgr", "portug.exc"}) {
          EXPECT_TRUE(writeHostFile(prefix + "/drive_c/ruim/" + file, readHostFile(staged + file)));
        }
        for (const char* file : {"DIFONES.DIF", "DIFONES2.DIF", "DIFONES3.DIF"}) {
          EXPECT_TRUE(writeHostFile(prefix + "/drive_c/ruim/" + file, readHostFile(staged + file).substr(0, 100)));
        }
        EXPECT_TRUE(
            writeHostFile(prefix + "/drive_c/windows/VERBIA.INI",
                          "[TRADUTOR]\r\nDIRDIFONES=c:\\ruim\r\n[NAVORA]\r\nDIRNAVORA=c:\\verbia\\som\\navora\\\r\n"));
      }
      ProgramRun r = s.run("type saida.htm\nkey Enter\n" + names + c.keys, prefix);
      EXPECT_EQ(r.exitCode, c.exitCode) << r.trace << r.errors;
      EXPECT_NE(r.trace.find("Deseja quebra de linha ?(S/N)"), std::string::npos) << r.trace;
      if (existing) {
        EXPECT_EQ(readHostFile(s.path("saida.htm")), old);
      } else {
        EXPECT_FALSE(exists(s.path("saida.htm")));
      }
    }
  }
}

// A name pasted into a terminal arrives all at once, more keys than the console's buffer holds: none is
// lost, its Enter included. Past the field's 255 characters the beep drops the rest, but not the Enter.
TEST(GeneratorDialogue, APastedNameLongerThanTheKeyBufferArrivesWhole) {
  const std::string name200 = std::string(196, 'p') + ".htm";
  struct Case {
    std::string pasted;
    std::string name;  // the file it must make
  } cases[] = {{name200, name200}, {std::string(300, 'a'), std::string(255, 'a')}};
  for (const Case& c : cases) {
    Scenario s;
    EXPECT_TRUE(writeHostFile(s.path("texto.txt"), twoLines));
    // The first key comes when the field waits for it, every other one with it.
    std::string keys = "type " + c.pasted.substr(0, 1) + "\n";
    for (size_t i = 1; i < c.pasted.size(); ++i) keys += "wait 0\ntype " + c.pasted.substr(i, 1) + "\n";
    keys += "wait 0\nkey Enter\ntype texto.txt\nkey Enter\ntype n\n";
    ProgramRun r = s.run(keys);
    EXPECT_EQ(r.exitCode, 0) << r.trace << r.errors;
    EXPECT_EQ(readHostFile(s.path(c.name)), "\r\nol&aacute;\r\nm&atilde;e\r\n") << c.pasted.size();
  }
}

TEST(GeneratorDialogue, FailedWriteIsTheFatalRuntimeError) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Scenario s;
  EXPECT_TRUE(writeHostFile(s.path("texto.txt"), twoLines));
  ProgramRun r = s.run("type /dev/full\nkey Enter\ntype texto.txt\nkey Enter\ntype n\n");
  EXPECT_EQ(r.exitCode, 101) << r.trace;
  EXPECT_NE(r.trace.find("Runtime error 101"), std::string::npos) << r.trace;
  EXPECT_EQ(r.trace.find("Fim do programa."), std::string::npos) << "no closing after the error";
}

TEST(GeneratorDialogue, DataFolderThatCannotBeMadeEndsWithCode1) {
  Scenario s;
  EXPECT_TRUE(writeHostFile(s.path("plain"), "a file, not a folder"));
  ProgramRun r = s.run("key Enter\n", s.path("plain/prefix"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("plain/prefix"), std::string::npos) << r.errors;
}

}  // namespace
