// The option handling of verbia-html. It runs before anything else and ends the process itself when
// it has answered, so it may use the C library's locale freely: the program proper never sees it.
#include "generator/options.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int convertedBytes = 8192;  // the longest text here, in the locale's character set

const char* const helpEnglish =
    "Usage: verbia-html [OPTION]\n"
    "A speaking HTML generator for blind and low-vision users. It asks, by voice\n"
    "and on screen, for the name of the HTML file to create and of the text file\n"
    "to read, asks whether each line ends with a line break, and writes the text\n"
    "as HTML with every accented letter as its character reference. Without\n"
    "options it starts that dialogue.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "It runs in a terminal, or in a window of its own when started from a\n"
    "desktop. Ctrl+Break (Ctrl+\\ in a terminal) ends it at any moment.\n"
    "\n"
    "Environment:\n"
    "  VERBIA_HOST=tty|window   the terminal or a window (default: the terminal)\n"
    "  VERBIA_PREFIX=FOLDER     the data folder (default ~/.verbia)\n"
    "  VERBIA_RECORD=FILE.wav   also record everything played into one WAV file\n"
    "  VERBIA_WINDOW_FONT, VERBIA_WINDOW_FONT_SIZE   the window's font and size\n"
    "  SDL_AUDIODRIVER, AUDIODEV                     the sound device\n"
    "\n"
    "Exit status: 0 at the normal end; 255 when the window is closed or\n"
    "Ctrl+Break is pressed; 1 when the data folder cannot be made; the error's\n"
    "number after a run-time error; 2 for a wrong option.\n"
    "Settings: ~/.verbia/drive_c/windows/VERBIA.INI. Manual: man verbia-html.\n";

// Must offer the same options, variables and exit codes as the English text. Both are held in
// UTF-8, which writeText expects.
const char* const helpPortuguese =
    "Uso: verbia-html [OPÇÃO]\n"
    "Gerador de HTML falado para pessoas cegas ou com baixa visão. Pergunta,\n"
    "falando e na tela, o nome do arquivo HTML a gerar e o do arquivo de texto a\n"
    "ler, pergunta se cada linha termina com quebra de linha e grava o texto em\n"
    "HTML, com cada letra acentuada trocada pela sua referência. Sem opções,\n"
    "começa essa conversa.\n"
    "\n"
    "  --help     mostra esta ajuda e sai\n"
    "  --version  mostra a versão e sai\n"
    "\n"
    "Funciona num terminal, ou numa janela própria quando aberto na área de\n"
    "trabalho. Ctrl+Break (Ctrl+\\ no terminal) encerra o programa a qualquer\n"
    "momento.\n"
    "\n"
    "Ambiente:\n"
    "  VERBIA_HOST=tty|window   no terminal ou numa janela (padrão: o terminal)\n"
    "  VERBIA_PREFIX=PASTA      a pasta de dados (padrão ~/.verbia)\n"
    "  VERBIA_RECORD=ARQ.wav    grava também tudo o que for tocado num arquivo WAV\n"
    "  VERBIA_WINDOW_FONT, VERBIA_WINDOW_FONT_SIZE   a fonte da janela e o tamanho\n"
    "  SDL_AUDIODRIVER, AUDIODEV                     o dispositivo de som\n"
    "\n"
    "Código de saída: 0 no fim normal; 255 quando a janela é fechada ou\n"
    "Ctrl+Break é pressionado; 1 quando a pasta de dados não pode ser criada; o\n"
    "número do erro depois de um erro de execução; 2 para uma opção errada.\n"
    "Configurações: ~/.verbia/drive_c/windows/VERBIA.INI. Manual: man verbia-html.\n";

// VERBIA_VERSION has to be a string literal, because it is joined to its neighbours at compile
// time.
const char* const versionText = "verbia-html (Verbia) " VERBIA_VERSION "\n";

// Writes UTF-8 text in the character set of the user's locale (a Latin-1 terminal gets Latin-1; what
// the set lacks is written as its nearest likeness). A locale the system does not have is taken to
// be UTF-8, as nearly every terminal is.
void writeText(FILE* stream, const char* utf8) {
  // Only the character type category is set from the environment; that is enough for nl_langinfo
  // to name the character set.
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    std::fputs(utf8, stream);
    return;
  }
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0) {
    std::fputs(utf8, stream);
    return;
  }
  // For a Latin-1 locale this gives "ISO-8859-1//TRANSLIT"; the suffix asks iconv for a near
  // likeness where a character has no equal.
  char target[64];
  std::snprintf(target, sizeof target, "%s//TRANSLIT", codeset);
  iconv_t convert = iconv_open(target, "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    std::fputs(utf8, stream);
    return;
  }
  static char out[convertedBytes];
  char* in = const_cast<char*>(utf8);
  // One byte of the buffer is held back for the closing NUL written after the conversion.
  size_t inLeft = std::strlen(utf8), outLeft = sizeof out - 1;
  char* to = out;
  // iconv moves both pointers and lowers both counts as it goes. Its result is not looked at: the
  // input bytes left over tell whether it reached the end.
  iconv(convert, &in, &inLeft, &to, &outLeft);
  iconv_close(convert);
  *to = 0;
  // Bytes left over mean that iconv stopped early, at a sequence it could not convert or with the
  // buffer full. The whole UTF-8 text is then written instead of a half-converted one.
  std::fputs(inLeft == 0 ? out : utf8, stream);
}

}  // namespace

// The first variable that is set and not empty decides alone, even when its answer is no:
// LC_ALL=en_US.UTF-8 with LANG=pt_BR.UTF-8 gives false. An empty variable counts as unset.
bool portugueseMessages() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == 0) continue;
    // The character after "pt" must end the language code, so "pt", "pt_BR.UTF-8" and "pt@euro"
    // match but "ptx" does not. The third character is read only once the first two have matched,
    // which keeps the read inside the string.
    return std::strncmp(value, "pt", 2) == 0 &&
           (value[2] == 0 || value[2] == '_' || value[2] == '.' || value[2] == '@');
  }
  return false;
}

// Goes from left to right and stops at the first option, so "--help --wrong" shows the help and
// returns 0, while "--wrong --help" returns 2. Zero is a real exit code here, which is why main
// tests for zero or more and not for non-zero.
int handleProgramOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) return -1;
    // A lone "-" and an empty argument count as plain arguments too. The scan goes on past them,
    // so an option after a file name is still answered.
    if (a[0] != '-' || a[1] == 0) continue;  // not an option
    const bool portuguese = portugueseMessages();
    if (std::strcmp(a, "--help") == 0) {
      writeText(stdout, portuguese ? helpPortuguese : helpEnglish);
      // Output to a file or pipe may sit in the buffer until now; flushing here lets a failed
      // write, such as on a full disk, turn the exit code into 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(a, "--version") == 0) {
      writeText(stdout, versionText);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    char line[512];
    // snprintf cuts an overlong option to fit the line, so the message may lose its end but the
    // buffer is not overrun.
    std::snprintf(line, sizeof line,
                  portuguese ? "verbia-html: opção desconhecida: %s (verbia-html --help mostra as opções)\n"
                             : "verbia-html: unknown option: %s (verbia-html --help lists the options)\n",
                  a);
    writeText(stderr, line);
    return 2;
  }
  // Reached when there were no arguments or none of them was an option: the caller goes on to
  // start the program.
  return -1;
}
