#include "generator/dialogue.h"

#include "common/programend.h"
#include "console/console.h"
#include "generator/entities.h"
#include "speech/speech.h"

static struct {
  TextFile output;
  TextFile input;
  ShortText outputName;
  bool completed = false;  // the conversion ran to its end; chooses the closing prompt
} generator;

static void prompt(const char* name) { playPrompt(shortText(name)); }

// Enter or Esc pressed while the welcome plays only silences it: taken here, the key is not the first
// question's empty answer, which would end the run. Other keys typed ahead stay for the field.
static bool welcomeSkipped() {
  int next = peekKey();
  if (next == keyEnter || next == keyEscape) {
    readKey();
    return true;
  }
  return next >= 0;
}

static void playWelcome() {
  prompt("NVSOMINI");
  if (welcomeSkipped()) return;
  prompt("NVMSGINI");
  welcomeSkipped();
}

// Each line through the table of accentsToEntities, then "<br>" or not and CR LF, over whole buffers,
// which matters for texts of many megabytes. Unlike accentsToEntities, whose ShortText keeps 255
// characters, no line is cut: a paragraph on one line reaches the page whole. A lone LF ends a line
// too, so texts written on Linux keep their lines.
void convertText(TextFile& input, TextFile& output, bool lineBreaks) {
  copyTextLines(input, output, entityTexts(), lineBreaks ? "<br>\r\n" : "\r\n");
}

// Asks for the output name until one can be written; false when the user gives no name. Nothing is
// emptied or made here: an existing file is only held open, and replaced once the last question is
// answered, so that a run given up before then, however it ends, loses nothing and leaves nothing.
static bool askOutput() {
  for (;;) {
    writeText("Qual o nome do arquivo a gerar : ");
    prompt("NVQLNOME");
    ShortText name;
    readSpokenLine(name);
    if (name.length == 0) return false;
    Reservation reserved = reserveText(generator.output, name);
    if (reserved != Reservation::failed) {
      generator.outputName = name;
      if (reserved == Reservation::existingFile) {
        writeLine(
            "Esse arquivo j\xe1 existe e ser\xe1 substitu\xed"
            "do no fim.");
        prompt("NVEXISTE");
      }
      return true;
    }
    writeLine("Nome de arquivo Invalido !");
    prompt("NVNOMINV");
  }
}

// Asks for the input file until one opens; false when the user gives no name, which ends the run as
// at the first question.
static bool askInput() {
  for (;;) {
    writeText("Digite o arquivo contendo o texto : ");
    prompt("NVQLARQ");
    ShortText name;
    readSpokenLine(name);
    if (name.length == 0) return false;
    if (openTextForReading(generator.input, name)) {
      if (!sameTextFile(generator.input, generator.output)) return true;
      // Converting the output into itself would empty the text before it is read.
      closeText(generator.input);
      writeLine("Esse arquivo e o arquivo a gerar !");
      prompt("NVMESMO");  // the file is there: "invalid or missing" would tell the user the wrong thing
      continue;
    }
    writeLine("Esse arquivo nao existe !");
    prompt("NVNOMINV");
  }
}

static bool askLineBreaks() {
  showAndSpeakLine(shortText("Deseja quebra de linha ?(S/N)"));
  uint8_t answer = readKeyAndSpeak();
  return answer == 's' || answer == 'S';
}

void runGenerator() {
  clearConsole();
  writeLine("Programa Gerador de H T M L - Versao Verbia");
  ShortText author = shortText("Autor : ");
  textAppend(author, generatorAuthor);
  writeLine(author);
  writeLine();

  ShortText soundDirectory = readSuiteSetting(shortText("NAVORA"), shortText("DIRNAVORA"));
  startSpeech(0, soundDirectory);

  generator.completed = false;
  playWelcome();

  if (askOutput()) {
    if (askInput()) {
      bool lineBreaks = askLineBreaks();
      // Only now is the old file emptied: every question has been answered.
      closeText(generator.output);
      if (!createText(generator.output, generator.outputName)) fatalRuntimeError(errorDiskWrite, "createText");
      writeLineTo(generator.output, ShortText{});
      convertText(generator.input, generator.output, lineBreaks);
      closeText(generator.input);
      generator.completed = true;
    }
    closeText(generator.output);  // given up at the second question: an existing file is left whole
  }

  prompt(generator.completed ? "NVGERA" : "NVABORT");
  writeLine("Fim do programa.");
  while (isSpeaking()) {
  }
  delayMs(1000);
  endSpeech();
  doneConsole();
}
