// verbia-tool phonetic [RULES EXCEPTIONS]: each line of UTF-8 text on standard input becomes
// "text<TAB>transcription" on standard output. The rules and exceptions are those of the data folder
// (DIRDIFONES of the settings) unless two host paths are given.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/files.h"
#include "common/latin1.h"
#include "common/shorttext.h"
#include "platform/platform.h"
#include "tools/verbia-tool/toolfiles.h"
#include "translator/translator.h"

namespace {

// The size counts the closing zero, so a folder of at most 79 characters is read from the
// settings.
constexpr int settingsValueBytes = 80;
constexpr int hostPathBytes = 4096;
constexpr int outputBufferBytes = 1 << 16;

// State shared by the helpers below. outputUsed stays between 0 and outputBufferBytes and marks
// where the next byte goes. rulesName is borrowed, not copied, so the text it points to must last
// as long as reportRuleLine can be called.
struct {
  char output[outputBufferBytes];
  int outputUsed = 0;
  const char* rulesName = "";
} phoneticTool;

void flushOutput() {
  if (phoneticTool.outputUsed > 0) {
    std::fwrite(phoneticTool.output, 1, static_cast<size_t>(phoneticTool.outputUsed), stdout);
  }
  phoneticTool.outputUsed = 0;
}

// Takes any count by filling the buffer, flushing and going on. With 65530 bytes used and 10 to
// put, 6 are copied, the full buffer is written out, and the other 4 start the empty one. A buffer
// that has just become full waits for the next byte or for flushOutput.
void put(const char* bytes, size_t count) {
  while (count > 0) {
    size_t room = static_cast<size_t>(outputBufferBytes - phoneticTool.outputUsed);
    if (room == 0) {
      flushOutput();
      continue;
    }
    size_t n = count < room ? count : room;
    std::memcpy(phoneticTool.output + phoneticTool.outputUsed, bytes, n);
    phoneticTool.outputUsed += static_cast<int>(n);
    bytes += n;
    count -= n;
  }
}

void putLatin1AsUtf8(const ShortText& text) {
  char bytes[utf8BytesPerLatin1 * shortTextCapacity];
  put(bytes, latin1ToUtf8Into(text.chars, static_cast<size_t>(text.length), bytes, sizeof bytes));
}

void reportRuleLine(int lineNumber, const ShortText& line, const char* reason) {
  ShortText visible = line;  // control characters would act on the terminal
  for (int i = 0; i < visible.length; ++i) {
    auto c = static_cast<uint8_t>(visible.chars[i]);
    if (c < 0x20 || c == 0x7F) visible.chars[i] = '?';
  }
  // The extra byte is for the closing zero: the converter is given one byte less than the array,
  // so the index it returns is inside it even when the line fills the rest.
  char shown[utf8BytesPerLatin1 * shortTextCapacity + 1];
  shown[latin1ToUtf8Into(visible.chars, static_cast<size_t>(visible.length), shown, sizeof shown - 1)] = 0;
  std::fprintf(stderr, "%s:%d: %s: \"%s\"\n", phoneticTool.rulesName, lineNumber, reason, shown);
}

void reportOpenFailure(const char* what, const ShortText& name) {
  char dos[fileNameLimit + 1];
  fileLayerName(name, dos);
  char host[hostPathBytes];
  std::fprintf(stderr, "verbia-tool phonetic: cannot open the %s file %s", what, name.chars);
  // The host path shows where the DOS name was really looked for. When there is none, a name on
  // drive C gets a hint about where that drive lives.
  if (platformHostPathFromDos(dos, host, hostPathBytes)) {
    std::fprintf(stderr, " (%s)\n", host);
  } else if (dos[0] == 'c' || dos[0] == 'C') {
    std::fprintf(stderr, " (drive C: is $VERBIA_PREFIX/drive_c, by default ~/.verbia/drive_c)\n");
  } else {
    std::fprintf(stderr, "\n");
  }
}

}  // namespace

int tool_phonetic(int argc, char** argv) {
  if (argc != 1 && argc != 3) {
    std::fprintf(stderr,
                 "usage: verbia-tool phonetic [RULES EXCEPTIONS]\n"
                 "  reads lines of UTF-8 text on standard input and writes text<TAB>transcription;\n"
                 "  without arguments the rules and exceptions of the data folder are used\n");
    return 2;
  }
  ShortText rulesPath, exceptionsPath;
  if (argc == 3) {
    if (!fileNameFromHost(argv[1], rulesPath) || !fileNameFromHost(argv[2], exceptionsPath)) {
      std::fprintf(stderr,
                   "verbia-tool phonetic: a file name is longer than the %d characters the file "
                   "layer takes: %s %s\n",
                   fileNameLimit, argv[1], argv[2]);
      return 1;
    }
    phoneticTool.rulesName = argv[1];
  } else {
    char directory[settingsValueBytes];
    GetPrivateProfileString("TRADUTOR", "DIRDIFONES", "c:\\verbia\\som\\difones\\", directory, settingsValueBytes,
                            "VERBIA.INI");
    // The default given to the lookup covers only a missing entry; an entry that is present but
    // empty gives an empty string, so the default is applied again here.
    rulesPath = shortText(directory[0] != 0 ? directory : "c:\\verbia\\som\\difones\\");
    if (rulesPath.length == 0 || rulesPath.chars[rulesPath.length - 1] != '\\') textAppendChar(rulesPath, '\\');
    // Copied before the file name is appended, while rulesPath is still only the folder.
    exceptionsPath = rulesPath;
    textAppend(rulesPath, "regras.rgr");
    textAppend(exceptionsPath, "portug.exc");
    // Points into the local rulesPath, which lives until this function returns.
    phoneticTool.rulesName = rulesPath.chars;
  }

  resetTranslatorDefaults();
  setRuleLineReporter(reportRuleLine);
  if (!loadRules(rulesPath)) {
    reportOpenFailure("rules", rulesPath);
    return 1;
  }
  if (!loadExceptions(exceptionsPath)) {
    reportOpenFailure("exceptions", exceptionsPath);
    // The rules are already loaded at this point, so they are released before leaving.
    releaseRulesAndExceptions();
    return 1;
  }

  char* line = nullptr;
  size_t capacity = 0;
  ssize_t got;
  ShortText transcription;
  while ((got = getline(&line, &capacity, stdin)) >= 0) {
    // The count drops the line end: "abc\r\n" arrives as 5 bytes and is handled as 3. An empty
    // line still gives an output line.
    size_t count = static_cast<size_t>(got);
    while (count > 0 && (line[count - 1] == '\n' || line[count - 1] == '\r')) --count;
    ShortText text = latin1FromUtf8(line, count);
    textToPhonetic(text, transcription);
    // The first column repeats the input bytes, not the converted text, so nothing changed by the
    // Latin-1 conversion shows there.
    put(line, count);
    put("\t", 1);
    putLatin1AsUtf8(transcription);
    put("\n", 1);
  }
  std::free(line);
  // Our buffer has to reach stdio before stdio is flushed.
  flushOutput();
  std::fflush(stdout);
  releaseRulesAndExceptions();
  return 0;
}
