/*
 * Looks up one value in VERBIA.INI, reading an empty section name as VERBIA and keeping the length
 * within the 79 characters the buffer can hold.
 */
#include "platform/platform.h"
#include "speech/speech.h"

ShortText readSuiteSetting(const ShortText& section, const ShortText& key) {
  const char* sectionName = section.length == 0 ? "VERBIA" : section.chars;
  char value[suiteSettingBytes];
  int count = GetPrivateProfileString(sectionName, key.chars, "", value, suiteSettingBytes, "VERBIA.INI");
  if (count < 0) count = 0;
  if (count > suiteSettingBytes - 1) count = suiteSettingBytes - 1;
  return shortText(value, static_cast<size_t>(count));
}
