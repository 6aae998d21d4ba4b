// textToPhonetic on arbitrary bytes, with a small fixed rule set that uses every context symbol and
// exceptions that shorten items, empty them and write stressed vowels.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "translator/translator.h"

// Each rule ends with CR LF and the whole text is one C string, written out with fputs, so a NUL
// byte inside it would cut the file there.
static const char rulesText[] =
    "(A)%=a^\r\n(A)=a\r\n#(E)S%=i\r\n%(E)=e\r\n(E)=e\r\n](I)=y\r\n_(O)#=w\r\n|(S)=z\r\n(S)[=s\r\n"
    "(C)+=s\r\n(C)=k\r\n(CH)=x\r\n(L)*=w\r\n(R)&=rr\r\n(R)\\%=r\r\n(N~)=nh\r\n(U\")=u\r\n(1)=u~\r\n"
    "( )=|\r\n(')=\r\n(QU)+=k\r\n(T)I=tch\r\n";
static const char exceptionsText[] = "ola=\r\ncasa=kA\r\nvoce^=vosE^\r\nx\r\nabcdef=a\r\nmuito=mUytu\r\n";

// Returns the name in the form the loaders take: with process id 7 and suffix "text-exc", the file
// /tmp/verbia-fuzz-7-text-exc comes back as Z:\tmp\verbia-fuzz-7-text-exc. A file that cannot be
// opened is not reported here; the load that follows has to notice it.
static ShortText writeFile(const char* suffix, const char* text) {
  char host[96];
  std::snprintf(host, sizeof host, "/tmp/verbia-fuzz-%d-%s", static_cast<int>(getpid()), suffix);
  std::FILE* f = std::fopen(host, "wb");
  if (f != nullptr) {
    std::fputs(text, f);
    std::fclose(f);
  }
  char dos[100] = "Z:";
  for (int i = 0; host[i] != 0; ++i) dos[2 + i] = host[i] == '/' ? '\\' : host[i];
  return shortText(dos);
}

// Loads the rules once for the whole run, so every input meets the same set. A failed load traps
// at once, since conversions without these rules would test little.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!loadRules(writeFile("text-rules", rulesText)) || !loadExceptions(writeFile("text-exc", exceptionsText))) {
    __builtin_trap();
  }
  char host[96];
  // The suffixes and the path pattern must match those given to writeFile, or the files stay
  // behind in /tmp.
  for (const char* suffix : {"text-rules", "text-exc"}) {
    std::snprintf(host, sizeof host, "/tmp/verbia-fuzz-%d-%s", static_cast<int>(getpid()), suffix);
    std::remove(host);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ShortText out;
  textToPhonetic(shortText(reinterpret_cast<const char*>(data), size), out);
  // The length is checked first, so the terminator is looked up only at an index within the
  // capacity.
  if (out.length > shortTextCapacity || out.chars[out.length] != 0) __builtin_trap();
  return 0;
}
