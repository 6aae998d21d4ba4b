#!/usr/bin/env python3
"""openvowels.py: grow the open e and open o lines of regras.rgr from the reference lexicons.

The rules cannot see stress, so whether a plain e or o is open (e, o) or closed (e^, o^) is decided by the
letters around it: a decision list of contexts that stands in each of the two letters' lists after the
post-tonic guard and before the plain cases (final -e/-o, hiatus, closed). This script rebuilds those two
blocks:

1. It reads RULES, empties the two blocks and converts every word of the lexicons with its own copy of the
   translator (text preparation, the ending rule, the rule pass, the exceptions), so it knows for every e and
   o that reaches the blocks its letters, whether it is stressed and what the plain cases write for it.
2. Labels. WikiPron (phones of every vowel): the word is scored with the letter written closed, as the
   plain cases write it, and open, against every variant (g2p-score's folding and edit distance); the
   difference is what an open line gains or loses there. The stress lexicon (quality of the stressed vowel
   only): its stressed e or o gives a label of its own, weighted by --stress-weight, for words that WikiPron
   does not have.
   A WikiPron word that stays wrong whatever its e and o are counts --unfixable-weight.
3. A decision list is grown greedily, after the KNOWN lines of grammar below: the context that gains most is
   appended when it gains at least --min-open; before it go the contexts inside it (matching none of the
   letters left outside it) where closed gains at least --min-closed. Context kinds (--kinds): `ending`, the
   letters after the vowel (1 to 5, or 1 to 4 and the end of the word); `left`, one or two letters before it
   (with at most three after); `prefix`, the word's start and the (at most four) letters before the vowel;
   `class`, one or two consonants and then only vowels and an optional s to the end (`L#\\%`).
4. The blocks are written back in place and the whole file goes to OUT (Latin-1, CR LF, like RULES).

  openvowels.py RULES EXC OUT [--wikipron TSV ...] [--stress TSV ...] [options]

Python 3 standard library only; g2p-score (VERBIA_SHARED/tools) is loaded for its folding and distance.
"""
import argparse, collections, os, sys, types, unicodedata

SHARED = os.environ.get('VERBIA_SHARED', '/work/shared')

# ---------------------------------------------------------------- files
def read_lines(path):
    data = open(path, 'rb').read().decode('latin-1')
    lines = data.split('\r\n')
    if lines and lines[-1] == '':
        lines.pop()
    return lines

def write_lines(path, lines):
    with open(path, 'wb') as f:
        f.write(''.join(l + '\r\n' for l in lines).encode('latin-1'))

def parse_rule(line):
    a = line.find('(')
    if a < 0:
        return None
    b = line.find(')', a + 1)
    b = len(line) if b < 0 else b
    c = line.find('=', b + 1)
    c = len(line) if c < 0 else c
    d = line.find('|', c + 1)
    d = len(line) if d < 0 else d
    return line[:a][:5], line[a + 1:b][:5], line[b + 1:c][:5], line[c + 1:d][:11]

def read_exceptions(path):
    exc = {}
    for line in read_lines(path):
        if not line:
            continue
        line = (line + '|=|')[:255]
        k, _, rest = line.partition('=')
        exc.setdefault(k, rest.split('|', 1)[0])
    return exc

# ---------------------------------------------------------------- the translator, as the program has it
VOWELS = set('AEIOUaeiou')
CONS = set('BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz')
MARKS = set('"\'^`~')
HIGH = {'á': "a'", 'à': 'a`', 'â': 'a^', 'ã': 'a~', 'ä': 'a~', 'å': 'a', 'æ': 'ae', 'é': "e'", 'è': 'e`',
        'ê': 'e^', 'ë': 'e"', 'í': "i'", 'ì': 'i`', 'î': 'i^', 'ï': 'i"', 'ó': "o'", 'ò': 'o`', 'ö': 'o`',
        'ô': 'o^', 'õ': 'o~', 'ú': "u'", 'ù': 'u`', 'û': 'u^', 'ü': 'u', 'ñ': 'n~', 'ç': 'ss'}

def prepare(word):
    """The item the translator makes of a lexicon word, or None when it is not one plain item."""
    out = []
    for ch in unicodedata.normalize('NFC', word.lower()):
        if ch in HIGH:
            out.append(HIGH[ch])
        elif ch == 'w':
            out.append('u')
        elif ch == 'y':
            out.append('i')
        elif 'a' <= ch <= 'z':
            out.append(ch)
        else:
            return None
    return ''.join(out)

def mark_stress(item, vowel_count, has_accent):
    if has_accent or vowel_count == 0 or (vowel_count == 1 and not item.endswith('l')):
        return item
    s = list(item)
    n = len(s)
    at = lambda p: s[p] if 0 <= p < n else ''
    state, p = 0, n - 1
    mark = None
    while p >= -1 and mark is None:
        c = at(p)
        if state == 0:
            if c in 'lnrxz' and c: state = 1
            elif c == 'm': state = 2
            elif c in ('i', 'u'): state = 3
            elif c == 's': state = 4
            elif c in ('a', 'e', 'o'): state = 5
        elif state == 1:
            if c and c in VOWELS: mark = p
        elif state == 2:
            if c in ('i', 'u'): state = 3
            elif c in ('a', 'e'): state = 5
            elif c == 'o': mark = p
        elif state == 3:
            if c and c in CONS: mark = p + 1
            elif at(p - 1) == 'u' and at(p - 2) in ('g', 'q') and at(p - 2): mark = p + 1
            else: mark = p
        elif state == 4:
            if c in ('a', 'e', 'o') and c: state = 5
            elif c in ('i', 'u') and c: state = 3
        elif state == 5:
            if c in ('a', 'e', 'o') and c: mark = p
            elif c in ('i', 'u') and c: state = 6
        elif state == 6:
            if c and c in CONS: mark = p + 1
            elif at(p + 1) == 'u' and at(p) in ('g', 'q') and at(p): mark = p + 1
            elif at(p + 2) in tuple('lmnrz') and at(p + 2) and (
                    at(p + 2) + at(p + 3) == 'nh' or (at(p + 3) in CONS and at(p + 3) not in ('h', 'H'))):
                mark = p + 1
            else:
                mark = p
        if mark is None:
            p -= 1
    if mark is not None and 0 <= mark < n and 'a' <= s[mark] <= 'z':
        s[mark] = s[mark].upper()
    return ''.join(s)

class Rules:
    def __init__(self, lines):
        self.lists = collections.defaultdict(list)   # first char -> [(line index, rule)]
        for i, line in enumerate(lines):
            r = parse_rule(line)
            if r and r[1] and 32 <= ord(r[1][0]) <= 95:
                self.lists[r[1][0]].append((i, r))

    @staticmethod
    def left_ok(ctx, item, pos):
        p = pos - 1
        n = len(item)
        for sym in reversed(ctx):
            c = item[p] if 0 <= p < n else None
            if sym == '%':
                if c is not None: return False
            elif sym == '#':
                if c is None or not (c in VOWELS or c in MARKS): return False
                while p >= 0 and (item[p] in VOWELS or item[p] in MARKS): p -= 1
            elif sym == ']':
                if c is not None and c in 'AOao': p -= 1
                elif c is not None and c in MARKS and p >= 1 and item[p - 1] in 'AOao': p -= 2
                else: return False
            elif sym == '_':
                if p < 0: pass
                elif c is not None and c in VOWELS: p -= 1
                elif c is not None and c in MARKS and p >= 1 and item[p - 1] in VOWELS: p -= 2
                else: return False
            elif sym == '|':
                if c is not None and c in 'nrs': p -= 1
                else: return False
            else:
                if c is None or c.upper() != sym: return False
                p -= 1
        return True

    @staticmethod
    def right_ok(ctx, item, p):
        n = len(item)
        for sym in ctx:
            c = item[p] if 0 <= p < n else None
            if sym == '%':
                if c is not None: return False
            elif sym == '#':
                if c is None or not (c in VOWELS or c in MARKS): return False
                while p < n and (item[p] in VOWELS or item[p] in MARKS): p += 1
            elif sym == '[':
                if not (c is None or (c in CONS and c not in 'hH')): return False
            elif sym == '*':
                if c is None or c not in CONS or c in 'rlRL': return False
            elif sym == '+':
                if c is None or c not in 'EIei': return False
                p += 1
                if p < n and item[p] in MARKS: p += 1
            elif sym == '\\':
                if c == 's': p += 1
            elif sym == '&':
                if c is not None and c in 'lnmrz': p += 1
                else: return False
            else:
                if c is None or c.upper() != sym: return False
                p += 1
        return True

    def convert(self, item):
        """-> list of (position, line index or None, piece)."""
        out, pos, n = [], 0, len(item)
        up = item.upper()
        pending = written = False
        while pos < n:
            c = up[pos]
            piece, taken, step = ' /_' + c, None, 1
            for li, (lc, tg, rc, rep) in self.lists.get(c, ()):
                if up.startswith(tg, pos) and self.left_ok(lc, item, pos) and self.right_ok(rc, item, pos + len(tg)):
                    piece, taken, step = rep, li, len(tg)
                    break
            if (pending and not written) or item[pos] in 'AEIOU':
                piece, pending = stress_piece(piece)
            elif any(ch in 'AEIOU' for ch in item[pos + 1:pos + step]) and not written:
                piece, pending = stress_piece(piece)
            written = written or any(ch in 'AEIOU' for ch in piece)
            out.append((pos, taken, piece))
            pos += step
        return out

def stress_piece(piece):
    """-> (piece with its first vowel stressed, whether the stress waits for the next piece)."""
    for k, ch in enumerate(piece):
        if ch in 'aeiou':
            return piece[:k] + ch.upper() + piece[k + 1:], False
    return piece, True

def item_of(word, exc):
    item = prepare(word)
    if item is None or not item:
        return None
    vc = sum(ch in VOWELS for ch in item)
    acc = any(ch in "'^`~" for ch in item)
    if item in exc:
        item = exc[item]
        acc = any(ch in "'^~" for ch in item) or any(ch in 'AEIOU' for ch in item)
    return mark_stress(item, vc, acc)

def transcription(pieces):
    return '[' + '/'.join(p for _, _, p in pieces) + ']'

# ---------------------------------------------------------------- the blocks
def find_block(lines, letter):
    """(start, end) of the open/closed block of LETTER: the lines after the last post-tonic guard line of the
    letter's first run of lines, to the end of that run."""
    first = last_guard = end = None
    for i, line in enumerate(lines):
        r = parse_rule(line)
        t = r[1][:1] if r else ''
        if first is None:
            if t == letter: first = i
            continue
        if t != letter:
            end = i
            break
        if r[0][:1] in ("'", '^') and r[1] == letter:
            last_guard = i
    return last_guard + 1, end

# ---------------------------------------------------------------- labels
def load_scorer():
    path = os.path.join(SHARED, 'tools', 'g2p-score')
    mod = types.ModuleType('g2pscore')
    mod.__file__ = path
    with open(path, encoding='utf-8') as f:
        exec(compile(f.read(), path, 'exec'), mod.__dict__)
    return mod

OPEN = {'E': 'e', 'O': 'o'}

def open_piece(piece, letter):
    """The plain case's piece for a letter, written open: e^ -> e, i -> e; a hiatus keeps its space."""
    lo = OPEN[letter]
    stressed = any(ch in 'AEIOU' for ch in piece)
    v = lo.upper() if stressed else lo
    return v + (' ' if piece.endswith(' ') and not piece.startswith(' ') else '')

def closed_piece(piece, letter):
    lo = OPEN[letter]
    stressed = any(ch in 'AEIOU' for ch in piece)
    v = (lo.upper() if stressed else lo) + '^'
    return v + (' ' if piece.endswith(' ') and not piece.startswith(' ') else '')

class Instance:
    __slots__ = ('item', 'pos', 'letter', 'stressed', 'gain_open', 'gain_closed', 'word')

def read_wikipron(paths):
    ref = collections.defaultdict(list)
    for path in paths:
        for line in open(path, encoding='utf-8'):
            w, _, p = line.rstrip('\n').partition('\t')
            if p:
                ref[unicodedata.normalize('NFC', w)].append(p.split())
    return ref

def read_stress(paths):
    ref = {}
    for path in paths:
        for line in open(path, encoding='utf-8'):
            parts = line.rstrip('\n').split('\t')
            if len(parts) == 2 and parts[0] != 'word':
                ref.setdefault(unicodedata.normalize('NFC', parts[0]), parts[1])
    return ref

def stressed_quality(pro):
    """'open', 'closed' or None for the vowel of the stressed syllable."""
    for syl in pro.split('.'):
        if syl.startswith('ˈ'):
            for ch in unicodedata.normalize('NFD', syl):
                if ch in 'ɛɔ': return 'open'
                if ch in 'eo': return 'closed'
                if ch in 'aiuɐ': return None
    return None

def instances(rules, block_at, exc, wik, stress, stress_weight, scorer, unfixable_weight=0.25):
    """Every e and o that reaches the blocks in the words of the lexicons, with what writing it open or
    closed there gains against the reference (WikiPron first, the stress lexicon for the other words)."""
    out = []
    words = set(wik) | set(stress)
    for w in sorted(words):
        item = item_of(w, exc)
        if item is None:
            continue
        pieces = rules.convert(item)
        cands = []
        for k, (pos, li, piece) in enumerate(pieces):
            letter = item[pos].upper()
            if letter in OPEN and li is not None and li >= block_at[letter] and \
                    rules_target(rules, letter, li) == letter:
                cands.append(k)
        if not cands:
            continue
        if w in wik:
            refs = [scorer.fold(v)[0] for v in wik[w]]
            def cost(ps):
                t = scorer.ours_tokens(transcription(ps))
                if t is None:
                    return 99
                hyp = scorer.fold(*t)[0]
                return min(scorer.lev(hyp, r) for r in refs)
            base = cost(pieces)
            best = list(pieces)
            mine = []
            for k in cands:
                pos, li, piece = pieces[k]
                letter = item[pos].upper()
                alt_o = list(pieces); alt_o[k] = (pos, li, open_piece(piece, letter))
                alt_c = list(pieces); alt_c[k] = (pos, li, closed_piece(piece, letter))
                co, cc = cost(alt_o), cost(alt_c)
                best[k] = min((base, pieces[k]), (cc, alt_c[k]), (co, alt_o[k]))[1]
                inst = Instance()
                inst.item, inst.pos, inst.letter, inst.word = item.upper(), pos, letter, w
                inst.stressed = item[pos] in 'EO'
                clip = lambda x: max(-1.0, min(1.0, x))
                inst.gain_open = clip(base - co)
                inst.gain_closed = clip(base - cc)
                mine.append(inst)
            # a word that stays wrong whatever its e and o are counts less
            weight = 1.0 if cost(best) == 0 else unfixable_weight
            for inst in mine:
                inst.gain_open *= weight
                inst.gain_closed *= weight
            out.extend(mine)
        elif w in stress and stress_weight > 0:
            q = stressed_quality(stress[w])
            if q is None:
                continue
            for k in cands:
                pos, li, piece = pieces[k]
                if item[pos] not in 'EO':
                    continue
                if item[pos + 1:].upper() in ('L', 'LS', 'R', 'RS'):
                    continue    # the stress lexicon closes final -el, -ol, -or that WikiPron opens
                base_closed = piece.lstrip(' ')[:2] in ('E^', 'O^')
                inst = Instance()
                inst.item, inst.pos, inst.letter, inst.word = item.upper(), pos, item[pos], w
                inst.stressed = True
                good_o = 1.0 if q == 'open' else 0.0
                good_c = 1.0 - good_o
                good_b = good_c if base_closed else 0.0
                inst.gain_open = stress_weight * (good_o - good_b)
                inst.gain_closed = stress_weight * (good_c - good_b)
                out.append(inst)
    return out

def rules_target(rules, letter, li):
    for i, r in rules.lists[letter]:
        if i == li:
            return r[1]
    return None

# ---------------------------------------------------------------- contexts
SPECIAL = set('%#[*+&\\|_]')

def contexts(inst, kinds):
    """The contexts (left, right) of the rule lines that would match this letter, as literal text."""
    s, p = inst.item, inst.pos
    right = s[p + 1:]
    left = s[:p]
    if any(ch in SPECIAL for ch in s):
        return []
    rs = []
    for n in range(1, 6):
        if n <= len(right):
            rs.append(right[:n])
    if 1 <= len(right) <= 4:
        rs.append(right + '%')
    if 'plural' in kinds:
        # a plural in -s keeps the vowel of the singular (janela, janelas; forte, fortes; cabelo, cabelos), so
        # an ending of up to three letters also reads with an optional s; not -o, -os after an o, which
        # metaphony opens in the plural (jogo, jogos)
        base = right[:-1] if right.endswith('S') else right
        if 1 <= len(base) <= 3 and base[-1] in ('AEO' if inst.letter == 'E' else 'AE'):
            rs.append(base + '\\%')
    if 'verb' in kinds:
        # the third person plural keeps the vowel of the singular: gosta, gostam; foge, fogem
        base = right[:-1] if right.endswith(('S', 'M')) else right
        if 1 <= len(base) <= 3 and base[-1] in 'AE':
            rs.append(base + '\\%|M')
    if 'class' in kinds:
        # n letters, then the final vowels with an optional s: -ela, -elo, -eles alike
        for n in (1, 2):
            tail = right[n:]
            if len(right) > n and tail.rstrip('S') != '' and len(tail) - len(tail.rstrip('S')) <= 1 and \
                    all(ch in 'AEIOU' or ch in MARKS for ch in tail.rstrip('S')) and \
                    all(ch not in 'AEIOU' and ch not in MARKS for ch in right[:n]):
                rs.append(right[:n] + '#\\%')
    ls = ['']
    if 'left' in kinds:
        for n in (1, 2):
            if n <= len(left):
                ls.append(left[-n:])
    if 'prefix' in kinds and len(left) <= 4:
        ls.append('%' + left)
    out = []
    for l in ls:
        for r in rs:
            if l and max(len(x.rstrip('%')) for x in split_right(r)) > 3 and not l.startswith('%'):
                continue
            if r.endswith('%') and 'ending' not in kinds and not l:
                continue
            out.append((l, r))
    return out

# Regular cases of Portuguese grammar, put first in the lists: (letter, left, right, quality). Each was kept
# only where both halves of the dev words agreed that it helps (tools/rules/README.md lists those tried).
KNOWN = {
    # metaphony: the o of -oso, -orto is closed in the masculine singular only
    'metaphony': [('O', '', 'SA%', 'open'), ('O', '', 'RTOS%', 'open'), ('O', '', 'RTA%', 'open'),
                  ('O', '', 'RTAS%', 'open')],
    # suffixes of a fixed open quality
    'open': [('O', '', 'LAS%', 'open')],
    # diminutives keep the open vowel of the stem before the stress (papelzinho, solzinho)
    'diminutive': [('E', '', 'LZINH', 'open'), ('O', '', 'LZINH', 'open')],
}

# Tried and left out: neutral on both halves or helping one and hurting the other.
TRIED = {
    'metaphony': [('O', '', 'SOS%', 'open'), ('O', '', 'SAS%', 'open'), ('O', '', 'VOS%', 'open'),
                  ('O', '', 'VA%', 'open'), ('O', '', 'VAS%', 'open'), ('O', '', 'GOS%', 'open'),
                  ('O', '', 'RCOS%', 'open'), ('O', '', 'RNOS%', 'open'), ('O', '', 'SSOS%', 'open'),
                  ('O', '', 'SSA%', 'open')],
    'closed': [('E', '', 'ZA%', 'closed'), ('E', '', 'ZAS%', 'closed'), ('E', '', 'SA%', 'closed'),
               ('E', '', 'SAS%', 'closed'), ('E', '', 'JO%', 'closed'), ('E', '', 'JOS%', 'closed'),
               ('E', '', 'LHO%', 'closed'), ('E', '', 'LHOS%', 'closed'), ('E', '', 'LHA%', 'closed'),
               ('E', '', 'LHAS%', 'closed'), ('O', '', 'SO%', 'closed')],
    'open': [('E', '', 'LA%', 'open'), ('E', '', 'LAS%', 'open'), ('E', '', 'TICA', 'open'),
             ('E', '', 'TICO', 'open'), ('O', '', 'LA%', 'open'), ('O', '', 'CA%', 'open'),
             ('O', '', 'CAS%', 'open')],
    'diminutive': [('E', '', 'LINH', 'open'), ('O', '', 'LINH', 'open')],
}

# Derived words keep the stem's open or closed vowel, unstressed, before a suffix that takes the stress
# (tools/rules/README.md). The lines of the list are written for the adjective at the word's end; --derived
# mente adds, right after each line that ends an adjective in -a or -e, the same decision for the adverb
# (tern-a% -> tern-amente, fort-e% -> fort-emente). A context holds five letters, too few for the ending
# and -mente, so such a line takes the ending and the m into its target and writes for them what the other
# rules write there (`(ERNAM)ENTE%=er na^ m`): -amento, ornamentar and the like keep their vowel. With
# --adverbs, a twin is kept only where the word lists hold an adverb it reaches, and fewer of proparoxytones
# (recíproca -> reciprocamente) than of others.
# Proparoxytones lose their written accent in the adverb (tecnicamente, solidamente, propriamente), so the
# list never sees them: their stem vowel, before consonants, i (or e, u) and -amente, is open unless a
# nasal follows it (economicamente, academicamente). --derived proparoxytone puts a line for each
# PROPAROXYTONE ending first in the block, written the same way (`(ECNIC)AMENT=ek ni k`).
# --derived issimo makes twins for -íssimo as for -mente; it was tried and is left out (README).
ADVERB = 'MENTE'
SUPERLATIVE = 'íssimo'

def adverb_line(left, letter, tail, piece, rules, head=None, suffix=ADVERB):
    """The line that writes PIECE for LETTER before TAIL + SUFFIX (-mente or -íssimo), with LEFT before it,
    or None: the target takes TAIL and the m of -mente while it holds five letters, the right context the
    rest to the word's end, and the replacement is PIECE and what the other rules write for the letters of
    the target."""
    head = head or (left[1:] if left.startswith('%') else 'T' + left)
    if not head.isalpha() or not tail.isalpha():
        return None
    word = (head + letter + tail + suffix).lower()
    item = prepare(word)
    suffix = item[len(head) + 1 + len(tail):].upper()
    take = (tail + suffix[:1])[:4] if suffix == ADVERB else tail[:4]
    right = ((tail + suffix)[len(take):] + '%')[:5]
    item = mark_stress(item, sum(ch in VOWELS for ch in item), any(ch in MARKS for ch in item))
    at, end = len(head), len(head) + 1 + len(take)
    pieces = rules.convert(item)
    if any(pos < end < pos + len(tg_of(rules, li, item, pos)) for pos, li, _ in pieces if pos < end):
        return None             # a rule runs across the end of the target
    if any(ch in 'AEIOU' for pos, _, pc in pieces if at <= pos < end for ch in pc):
        return None
    rep = piece + ''.join(pc for pos, _, pc in pieces if at < pos < end)
    if len(rep) > 11:
        return None
    return f'{left}({letter}{take}){right}={rep}'

def adverb_twin(line, letter, rules, suffix=ADVERB):
    """The -mente (or -íssimo) line of a list line that ends an adjective in -a or -e, or None."""
    r = parse_rule(line)
    if not r or r[1] != letter or not r[2].endswith('%') or '%' in r[0][1:]:
        return None
    x = r[2][:-1].rstrip('\\')        # (E)RNA%, or (E)RNA\% with the plural
    if not x or x[-1] not in 'AE':
        return None
    if suffix != ADVERB:
        x = x[:-1]                  # cert-a% -> cert-íssimo, fort-e% -> fort-íssimo
        if not x or any(ch in VOWELS for ch in x):
            return None
    return adverb_line(r[0], letter, x, r[3], rules, suffix=suffix)

def tg_of(rules, li, item, pos):
    """The letters the rule of line LI took at POS (one letter when no rule matched)."""
    for lst in rules.lists.values():
        for i, r in lst:
            if i == li:
                return r[1]
    return item[pos]

# The proparoxytone adjectives of an open stem vowel (é, ó not before m or n) in the word list of Debian's
# wbrazilian, with all four forms (-o, -a, -os, -as), by the letters after the vowel in the feminine; ordinals
# and demonyms left out. An adverb of these is open: tecnicamente, solidamente, seriamente, obviamente.
PROPAROXYTONE = {
    'E': 'BRICA CNICA DIA DRICA FICA GIA GICA LICA LIDA LTICA LVICA PICA PIDA PTICA REA RFIDA RFLUA '
         'RGICA RIA RICA RMICA RREA RRIMA RTICA SBICA SCIA SICA SSIMA STICA TICA TNICA TRICA TUA VIA XICA',
    'O': 'BIA BICA BRIA BVIA CRIFA CUA DICA FICA GICA LICA LIDA PICA PRIA PTICA RBIDA RDICA RDIDA REA RFICA '
         'RIA RICA RNEA RRIDA SEA SMICA SSEA STICA TICA TIMA XICA XIMA',
}
# médica and fétida are left out: medicamento, medicamentar and repetidamente have their letters. The
# letters before the vowel: a left context where the target alone would reach another word (esticamento
# beside domesticamente; the participles polida, mordida, corrida beside sólida, sórdida, tórrida), and
# the word whose other letters a line writes, where they matter (the x of proximamente, as in próximo).
LEFT = {('E', 'STICA'): 'M', ('O', 'LIDA'): 'S', ('O', 'RDIDA'): 'S', ('O', 'RRIDA'): 'T'}
SAMPLE = {('O', 'XIMA'): 'PR'}

def strip_accents(word):
    return ''.join(c for c in unicodedata.normalize('NFD', word) if unicodedata.category(c) != 'Mn')

def read_adverbs(paths):
    """-> (the -mente words of the word lists, the unaccented spelling of each accented word -> the
    position of its accent)."""
    adverbs, accented = set(), {}
    for path in paths:
        for line in open(path, encoding='utf-8', errors='replace'):
            w = unicodedata.normalize('NFC', line.strip().split('\t')[0])
            if not w.islower():
                continue
            if w.endswith('mente') or strip_accents(w).rstrip('s')[:-1].endswith('issim'):
                adverbs.add(w)
            bare = strip_accents(w)
            if bare != w:
                accented.setdefault(bare, min(i for i, c in enumerate(w) if c != bare[i]))
    return adverbs, accented

def attested(twin, adverbs, accented):
    """Whether a word list's adverbs show a -mente twin at work: it reaches an adverb, and more of them than
    of proparoxytones whose vowel after the accent it would open (recipr-o-camente)."""
    rules = Rules([twin])
    good = bad = 0
    for w in adverbs:
        item = item_of(w, {})
        if item is None:
            continue
        for pos, li, _ in rules.convert(item):
            if li is not None:
                acc = accented.get(w[:-len(ADVERB)]) if w.endswith('mente') else None
                if acc is not None and acc < pos:
                    bad += 1
                else:
                    good += 1
    return good > bad

def add_derived(lines, letters, groups, adverbs=None):
    """LINES with the --derived lines put into the blocks of LETTERS; with ADVERBS (read_adverbs), only the
    -mente twins that they attest."""
    if not groups:
        return lines
    lines = list(lines)                 # derived lines made before are made again
    for L in sorted(letters, key=lambda M: -find_block(lines, M)[0]):
        s, e = find_block(lines, L)
        lines[s:e] = [l for l in lines[s:e] if parse_rule(l)[1] == L]
    rules = Rules(lines)
    out = list(lines)
    for L in sorted(letters, key=lambda M: -find_block(lines, M)[0]):
        s, e = find_block(lines, L)
        block = []
        if 'proparoxytone' in groups:
            for tail in PROPAROXYTONE[L].split():
                line = adverb_line(LEFT.get((L, tail), ''), L, tail, OPEN[L], rules, SAMPLE.get((L, tail)))
                if line and line not in block:
                    block.append(line)
        for line in lines[s:e]:
            block.append(line)
            for group, suffix in (('mente', ADVERB), ('issimo', SUPERLATIVE)):
                twin = adverb_twin(line, L, rules, suffix) if group in groups else None
                if twin and adverbs is not None and not attested(twin, *adverbs):
                    twin = None
                if twin and twin not in lines[s:e] and twin not in block:
                    block.append(twin)
        out[s:e] = block
    return out

def matches(inst, left, right):
    return any(Rules.left_ok(left, inst.item, inst.pos) and Rules.right_ok(r, inst.item, inst.pos + 1)
               for r in split_right(right))

def split_right(right):
    """The rule contexts of a learner's context: BASE\\%|M is BASE\\% and BASEM%."""
    if right.endswith('|M'):
        base = right[:-4]
        return [base + '\\%', base + 'M%']
    return [right]

def grow(insts, min_open, min_closed, kinds, seeds=()):
    """Greedy decision list over INSTS: [(letter, left, right, 'open'|'closed')] in file order, SEEDS first."""
    ctxs = [contexts(i, kinds) for i in insts]
    by_ctx = collections.defaultdict(set)
    for k, cs in enumerate(ctxs):
        for c in cs:
            by_ctx[(insts[k].letter, c)].add(k)
    score = collections.defaultdict(float)
    for key, ks in by_ctx.items():
        score[key] = sum(insts[k].gain_open for k in ks)
    alive = [True] * len(insts)
    def cover(ks):
        for k in ks:
            if alive[k]:
                alive[k] = False
                for c in ctxs[k]:
                    key = (insts[k].letter, c)
                    score[key] -= insts[k].gain_open
                    by_ctx[key].discard(k)
    # on a tie the context that takes the plural too goes first, here and among the closed ones inside: it
    # says the same of more words
    rank = lambda kk: ('\\' not in kk[1][1], kk)
    result = []
    for letter, l, r, q in seeds:
        result.append((letter, l, r, q))
        cover([k for k, i in enumerate(insts) if alive[k] and i.letter == letter and matches(i, l, r)])
    while True:
        key, best = None, min_open - 1e-9
        for kk, v in score.items():
            if v > best or (key is not None and v == best and rank(kk) < rank(key)):
                key, best = kk, v
        if key is None:
            break
        letter, c = key
        members = set(k for k in by_ctx[key] if alive[k])
        closed = []
        while True:
            sub = collections.defaultdict(float)
            inside = {}
            for k in members:
                if not alive[k]:
                    continue
                for d in ctxs[k]:
                    if d == c:
                        continue
                    if d not in inside:
                        inside[d] = all(j in members for j in by_ctx[(letter, d)] if alive[j])
                    if inside[d]:
                        sub[d] += insts[k].gain_closed - insts[k].gain_open
            if not sub:
                break
            d, v = max(sub.items(), key=lambda x: (x[1], '\\' in x[0][1], -len(x[0][0]) - len(x[0][1])))
            if v < min_closed - 1e-9:
                break
            closed.append((letter, d[0], d[1], 'closed'))
            cover([k for k in by_ctx[(letter, d)] if alive[k]])
        result.extend(closed)
        result.append((letter, c[0], c[1], 'open'))
        cover([k for k in by_ctx[key] if alive[k]])
        score.pop(key, None)
    return result

def rule_line(letter, left, right, quality):
    lo = OPEN[letter]
    piece = lo if quality == 'open' else lo + '^'
    if right[:1] in ('A', 'O', 'E'):
        piece += ' '
    return f'{left}({letter}){right}={piece}'

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('rules'); ap.add_argument('exceptions'); ap.add_argument('out')
    ap.add_argument('--wikipron', action='append', default=[], help='WikiPron TSV to learn from (repeatable)')
    ap.add_argument('--stress', action='append', default=[], help='stress lexicon TSV to learn from (repeatable)')
    ap.add_argument('--stress-weight', type=float, default=0.1, help='weight of a stress-lexicon label')
    ap.add_argument('--unfixable-weight', type=float, default=0.25,
                    help='weight of the letters of a WikiPron word that stays wrong whatever its e and o are')
    ap.add_argument('--min-open', type=float, default=1.2, help='least gain of an open line')
    ap.add_argument('--min-closed', type=float, default=2.0, help='least gain of a closed line inside one')
    ap.add_argument('--kinds', default='ending,left,prefix,plural,verb',
                    help='context kinds: ending, left, prefix, plural, verb, class')
    ap.add_argument('--known', default=','.join(KNOWN), help='groups of KNOWN lines to put first ("" for none)')
    ap.add_argument('--tried', action='store_true', help='put the TRIED lines first instead of the KNOWN ones')
    ap.add_argument('--letters', default='EO', help='which blocks to rebuild')
    ap.add_argument('--derived', default='',
                    help='derived-word lines to add: mente, proparoxytone, issimo (default none)')
    ap.add_argument('--adverbs', action='append', default=[],
                    help='word list (one a line, or a TSV) whose -mente words must attest each -mente twin (repeatable)')
    ap.add_argument('--keep-blocks', action='store_true',
                    help='keep the blocks of RULES as they are and only add the --derived lines (no lexicons read)')
    a = ap.parse_args()
    lines = read_lines(a.rules)
    exc = read_exceptions(a.exceptions)
    blocks = {L: find_block(lines, L) for L in a.letters}
    groups = set(g for g in a.derived.split(',') if g)
    if a.keep_blocks:
        out = add_derived(lines, a.letters, groups, read_adverbs(a.adverbs) if a.adverbs else None)
        write_lines(a.out, out)
        print(f'openvowels: blocks kept, {len(out) - len(lines)} derived lines added', file=sys.stderr)
        return
    stripped = list(lines)
    for L, (s, e) in sorted(blocks.items(), key=lambda x: -x[1][0]):
        del stripped[s:e]
    rules = Rules(stripped)
    block_at = {}
    for L in 'EO':
        if L in blocks:
            block_at[L] = blocks[L][0] - sum(e - s for M, (s, e) in blocks.items() if s < blocks[L][0])
        else:
            block_at[L] = 10 ** 9
    scorer = load_scorer()
    wik, stress = read_wikipron(a.wikipron), read_stress(a.stress)
    insts = instances(rules, block_at, exc, wik, stress, a.stress_weight, scorer, a.unfixable_weight)
    kinds = set(a.kinds.split(','))
    table = TRIED if a.tried else KNOWN
    seeds = [x for g in a.known.split(',') if g for x in table.get(g, [])]
    found = grow(insts, a.min_open, a.min_closed, kinds, seeds)
    new = {L: [rule_line(L, l, rc, q) for (M, l, r, q) in found if M == L for rc in split_right(r)]
           for L in a.letters}
    out = list(lines)
    for L, (s, e) in sorted(blocks.items(), key=lambda x: -x[1][0]):
        out[s:e] = new[L]
    out = add_derived(out, a.letters, groups, read_adverbs(a.adverbs) if a.adverbs else None)
    write_lines(a.out, out)
    print(f'openvowels: {len(insts)} letters labelled; ' +
          ', '.join(f'{L}: {len(new[L])} lines (were {blocks[L][1] - blocks[L][0]})' for L in a.letters),
          file=sys.stderr)

if __name__ == '__main__':
    main()
