// verbia-html: the speaking HTML generator. Prepares the user's data folder, brings up the host, runs
// the subsystems' start-up in their fixed order and hands over to the dialogue.
#include "console/console.h"
#include "generator/dialogue.h"
#include "generator/options.h"
#include "hosts/hosts.h"
#include "install/install.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "synth/synth.h"
#include "translator/translator.h"

int main(int argc, char** argv) {
  if (int code = handleProgramOptions(argc, argv); code >= 0) return code;
  if (!prepareDataFolderForProgram("verbia-html")) return 1;
  if (!startPlatformForProgram()) return 1;
  initConsole();
  resetSoundDefaults();
  resetTranslatorDefaults();
  resetSynthDefaults();
  resetSpeechDefaults();
  runGenerator();
}
