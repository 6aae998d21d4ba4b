#include "tools/verbia-tool/toolfiles.h"

#include <cstring>

#include "common/files.h"
#include "platform/platform.h"

namespace {
constexpr int hostPathBytes = 4096;  // a host path as the platform takes it, with its NUL
}

bool fileNameFromHost(const char* hostPath, ShortText& name) {
  char dos[hostPathBytes];
  if (!platformDosPathFromHost(hostPath, dos, hostPathBytes)) return false;
  if (std::strlen(dos) > static_cast<size_t>(fileNameLimit)) return false;
  OemToAnsi(dos, dos);
  name = shortText(dos);
  return true;
}
