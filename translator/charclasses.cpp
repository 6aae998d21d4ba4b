#include "translator/charclasses.h"

static constexpr void addAll(CharClassTable& t, const char* members, uint8_t bit) {
  for (const char* p = members; *p != 0; ++p) t.bits[static_cast<uint8_t>(*p)] |= bit;
}

static constexpr CharClassTable buildClassTable() {
  CharClassTable t{};
  addAll(t, "AEIOUaeiou", vowelBit);
  addAll(t, "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz", consonantBit);
  addAll(t, "\"'^`~", accentMarkBit);
  addAll(t, " !,.:;?", pausePunctuationBit);
  addAll(t, "gq", gqBit);
  addAll(t, "EIei", eiBit);
  addAll(t, "AOao", aoBit);
  return t;
}

// Built by the compiler: the sets never change, so there is nothing to rebuild when rules load.
constinit const CharClassTable charClassTable = buildClassTable();
