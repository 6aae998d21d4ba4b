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

// Each line through the table of accentsToEntities, then "<br>" or not and CR LF, over whole buffers,
// which matters for texts of many megabytes. Unlike accentsToEntities, whose ShortText keeps 255
// characters, no line is cut: a paragraph on one line reaches the page whole. A lone LF ends a line
// too, so texts written on Linux keep their lines.
void convertText(TextFile& input, TextFile& output, bool lineBreaks) {
  copyTextLines(input, output, entityTexts(), lineBreaks ? "<br>\r\n" : "\r\n");
}

// Asks for the output name until one can be created; false when the user gives no name. The file is
// only reserved here: it is emptied once the text to convert has been named, so that naming the text
// file as the output by mistake loses nothing.
static bool askOutput() {
  for (;;) {
    writeText("Qual o nome do arquivo a gerar : ");
    prompt("NVQLNOME");
    ShortText name;
    readSpokenLine(name);
    if (name.length == 0) return false;
    if (reserveText(generator.output, name)) {
      generator.outputName = name;
      return true;
    }
    writeLine("Nome de arquivo Invalido !");
    prompt("NVNOMINV");
  }
}

// Asks for the input file until one opens. An empty name counts as a file that does not open: reading
// the standard input instead would leave the user in a silent wait.
static void askInput() {
  for (;;) {
    writeText("Digite o arquivo contendo o texto : ");
    prompt("NVQLARQ");
    ShortText name;
    readSpokenLine(name);
    if (name.length > 0 && openTextForReading(generator.input, name)) {
      if (!sameTextFile(generator.input, generator.output)) return;
      // Converting the output into itself would empty the text before it is read.
      closeText(generator.input);
      writeLine("Esse arquivo e o arquivo a gerar !");
      prompt("NVNOMINV");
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
  prompt("NVSOMINI");
  prompt("NVMSGINI");

  if (askOutput()) {
    askInput();
    closeText(generator.output);
    if (!createText(generator.output, generator.outputName)) fatalRuntimeError(errorDiskWrite, "createText");
    writeLineTo(generator.output, ShortText{});
    bool lineBreaks = askLineBreaks();
    convertText(generator.input, generator.output, lineBreaks);
    closeText(generator.input);
    generator.completed = true;
    closeText(generator.output);
  }

  prompt(generator.completed ? "NVGERA" : "NVABORT");
  writeLine("Fim do programa.");
  while (isSpeaking()) {
  }
  delayMs(1000);
  endSpeech();
  doneConsole();
}
