#!/usr/bin/env python3
"""halves.py OUTDIR: split the two dev lexicons into half A and half B by a hash of the word.

A word goes to half A when the first byte of the MD5 of its UTF-8 spelling (as the lexicon writes it) is
even, else to half B; every variant of a word goes with it. Writes OUTDIR/wikipron.A.tsv, wikipron.B.tsv,
stress.A.tsv and stress.B.tsv (the stress halves keep the lexicon's header line). Lines are grown on half A
and scored on half B to see how they do on words they never saw (tools/rules/README.md).
"""
import hashlib, os, sys

SHARED = os.environ.get('VERBIA_SHARED', '/work/shared')
SOURCES = (('wikipron', 'wikipron_pt_br_broad.dev.tsv', False), ('stress', 'stress_lexicon_pt_br.dev.tsv', True))


def half(word):
    return 'A' if hashlib.md5(word.encode('utf-8')).digest()[0] % 2 == 0 else 'B'


def main(argv):
    if len(argv) != 2:
        sys.exit('usage: halves.py OUTDIR')
    os.makedirs(argv[1], exist_ok=True)
    for name, source, header in SOURCES:
        out = {h: open(os.path.join(argv[1], f'{name}.{h}.tsv'), 'w', encoding='utf-8') for h in 'AB'}
        with open(os.path.join(SHARED, 'data', source), encoding='utf-8') as f:
            for n, line in enumerate(f):
                if header and n == 0:
                    for o in out.values():
                        o.write(line)
                    continue
                out[half(line.split('\t', 1)[0])].write(line)
        for o in out.values():
            o.close()


if __name__ == '__main__':
    main(sys.argv)
