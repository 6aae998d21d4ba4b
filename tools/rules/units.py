#!/usr/bin/env python3
"""units.py [FILE...]: the voice units that transcriptions need.

Reads lines `word<TAB>transcription` (what `verbia-tool phonetic` prints) from the files or standard input,
cuts every transcription into units exactly as the synthesiser's unit reader does (a unit ends at a space,
at "]", at the end of the text, at position 254, or at a "/" once it holds more than 8 characters; "_" takes
the next character with it; "|" makes the unit "_TRACO"), and prints the distinct units with their counts,
commonest first: `count<TAB>unit`. Units that begin with "_" are recordings of single characters, not
diphone database names; empty units make no sound and are not listed. A summary goes to standard error.
"""
import collections
import sys

UNIT_CHARS = 40          # longer units are cut
LONG_UNIT_CHARS = 8      # a "/" ends a unit that holds more than this
LAST_UNIT_POSITION = 254 # characters from here on never join a unit (positions count from 1)
PUNCTUATION = ',.;:'     # "_" plus one of these becomes a pause, not a unit


def units(text):
    """The units of one transcription, in order (empty ones included)."""
    text = text[:255]
    n = len(text)
    pos = 1
    out = []
    while pos <= n:
        if text[pos - 1] == '[':
            pos += 1
        unit = ''
        while True:
            if pos > n or pos >= LAST_UNIT_POSITION:
                break
            c = text[pos - 1]
            if c in ' ]':
                break
            if c == '_':
                pos += 1
                unit += '_' + (text[pos - 1] if pos <= n else '')
            elif c == '|':
                unit = '_TRACO'
            elif c == '/':
                if len(unit) > LONG_UNIT_CHARS:
                    break
            else:
                unit += c
            pos += 1
        pos += 1                      # past the character that ended the unit (or just beyond the text)
        unit = unit[:UNIT_CHARS]
        if len(unit) == 2 and unit[0] == '_' and unit[1] in PUNCTUATION:
            unit = ''
        out.append(unit)
    return out


def main(argv):
    counts = collections.Counter()
    files = argv[1:] or ['-']
    for name in files:
        f = sys.stdin if name == '-' else open(name, encoding='latin-1')
        for line in f:
            line = line.rstrip('\r\n')
            if '\t' not in line:
                continue
            tr = line.split('\t', 1)[1]
            counts.update(u for u in units(tr) if u)
    for unit, count in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f'{count}\t{unit}')
    recorded = sum(1 for u in counts if u.startswith('_'))
    print(f'units: {len(counts)} distinct ({len(counts) - recorded} for the diphone database, '
          f'{recorded} recorded characters), {sum(counts.values())} in all', file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
