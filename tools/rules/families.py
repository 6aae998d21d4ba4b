#!/usr/bin/env python3
"""families.py: grow the open e and open o lines of regras.rgr from the lexicons and the hunspell dictionary.

The rules cannot see stress or word class, so whether a plain e or o is open (e, o) or closed (e^, o^) is
decided by the letters around it (tools/rules/README.md). This script makes those lines again, in five steps:

1. Every word that may be read is put through the rules with the open e and o blocks emptied: the forms of
   Debian's hunspell dictionary (hunspell-pt-br: each stem expanded by its affix classes), the words of
   wbrazilian and the training words. `verbia-tool phonetic` does the reading, twice: once with the rules
   and once with each rule's piece replaced by its line number, which tells which line wrote each piece.
2. Labels and a model. The training words' e and o that reach the blocks are labelled (WikiPron: the quality
   that makes the word right in every way of writing the others; the stress lexicon: its stressed vowel). A
   logistic regression learns the quality from the letters around the vowel, from the word's class and verb
   form in the dictionary and from the labels of the other forms of its stem (its family).
3. The lines. The model's decision for every form of the dictionary, weighted by how likely a word of its
   kind is to be a lexicon word, the training words' own labels and, as labels too, the open ei and oi of
   the forms that wbrazilian still spells with an acute (`apnéia` for `apneia`), are grown into a decision
   list of letter contexts (the contexts of openvowels.py), the best first, while a line gains at least
   --min-open words (open lines) or --min-closed (closed lines inside them). The lines of derived words
   (openvowels.py --derived) are added to them.
4. Lines with a left context that ends in a consonant and a right context to the end of the word are moved
   to that consonant's list (`B(E)LA%=e` becomes `(BE)LA%= b/E`), where fewer letters test them, when
   every word read in step 1 reads the same after the move.
5. Shortcut lines first in each block, for the contexts where every e or o of those words that reaches the
   block is written the same, so that the rest of the block is not tested for them.

  families.py RULES EXC OUT --tool VERBIA_TOOL --wikipron TSV --stress TSV [--adverbs LIST ...] [options]

Python 3 standard library only; g2p-score (VERBIA_SHARED/tools) is loaded for its folding and distance.
The result depends only on the inputs: run again, it writes the same file.
"""
import argparse, collections, concurrent.futures, heapq, itertools, math, os, random, re, subprocess, sys
import tempfile, time, unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import openvowels as ov  # noqa: E402

LETTERS = 'EO'
CHUNK_WORDS = 100000          # words a verbia-tool run reads at a time
CONSONANTS = set('BCDFGJKLMNPQRSTVXZ')
SPECIAL = set('%#[*+&\\|_]')


def log(*parts):
    print(time.strftime('%H:%M:%S'), 'families:', *parts, file=sys.stderr, flush=True)


def nfc(s):
    return unicodedata.normalize('NFC', s)


# ---------------------------------------------------------------- the hunspell dictionary
def read_aff(path):
    """-> (suffixes, prefixes): flag -> (cross product allowed, [(strip, add, condition, index)])."""
    sfx, pfx = {}, {}
    lines = open(path, encoding='utf-8').read().lstrip('\ufeff').splitlines()
    i = 0
    while i < len(lines):
        f = lines[i].split()
        if len(f) >= 4 and f[0] in ('SFX', 'PFX') and f[2] in ('Y', 'N') and f[3].isdigit():
            kind, flag, n = f[0], f[1], int(f[3])
            entries = []
            for k in range(n):
                g = lines[i + 1 + k].split()
                strip = '' if g[2] == '0' else g[2]
                add = g[3].split('/')[0]
                add = '' if add == '0' else add
                cond = g[4] if len(g) > 4 else '.'
                pat = re.compile(cond + '$') if kind == 'SFX' else re.compile('^' + cond)
                entries.append((strip, add, pat, k))
            (sfx if kind == 'SFX' else pfx)[flag] = (f[2] == 'Y', entries)
            i += 1 + n
        else:
            i += 1
    return sfx, pfx


def read_dic(path):
    """-> [(stem, flags)] in file order."""
    out = []
    for line in open(path, encoding='utf-8').read().lstrip('\ufeff').splitlines()[1:]:
        w, _, flags = line.partition('/')
        if w.strip():
            out.append((w.strip(), flags.strip()))
    return out


def expand(word, flags, sfx, pfx):
    """Every form of a stem: (form, suffix flag, prefix flag); the stem itself first."""
    yield word, '', ''
    crossing = []
    for fl in flags:
        if fl in sfx:
            cross, entries = sfx[fl]
            for strip, add, pat, k in entries:
                if word.endswith(strip) and pat.search(word):
                    f = word[:len(word) - len(strip)] + add
                    if cross:
                        crossing.append((f, fl))
                    yield f, fl, ''
    for fl in flags:
        if fl in pfx:
            cross, entries = pfx[fl]
            for strip, add, pat, k in entries:
                if word.startswith(strip) and pat.search(word):
                    yield add + word[len(strip):], '', fl
                    if cross:
                        for f, sf in crossing:
                            if f.startswith(strip):
                                yield add + f[len(strip):], sf, fl


def load_dictionary(dic_path, aff_path):
    """-> (stems, analyses): analyses maps each form (lower case, one word) to [(stem index, suffix flag,
    prefix flag)]."""
    sfx, pfx = read_aff(aff_path)
    stems = read_dic(dic_path)
    analyses = {}
    for si, (w, flags) in enumerate(stems):
        for f, sf, pf in expand(w, flags, sfx, pfx):
            if not re.search(r'[-. ]', f):
                analyses.setdefault(f.lower(), []).append((si, sf, pf))
    return stems, analyses


def reformed(listed, analyses):
    """{form: {position in its item: 'open'}} for the forms of the dictionary that wbrazilian lacks and holds
    with an acute on the e or o of an ei or oi instead (`apneia`, `apnéia`; `androide`, `andróide`): the
    open diphthongs of paroxytones lost their accent in the spelling reform, and the old spelling still says
    which they are."""
    out = {}
    for old in listed:
        if not re.search('[éó]i', old) or old.endswith(('éis', 'óis')):
            continue
        new = old.replace('é', 'e').replace('ó', 'o')
        if new in listed or new not in analyses:
            continue
        where = {}
        for i, ch in enumerate(old):
            if ch in 'éó' and old[i + 1:i + 2] == 'i':
                pre = ov.prepare(new[:i])
                if pre is not None:
                    where[len(pre)] = 'open'
        if where:
            out[new] = where
    return out


# ---------------------------------------------------------------- reading words with verbia-tool
CODE_LETTERS = 'bcdfghjklmnpqrstvxz'   # no vowels: the stress pass never touches them


def line_code(i):
    s = ''
    while True:
        s = CODE_LETTERS[i % len(CODE_LETTERS)] + s
        i //= len(CODE_LETTERS)
        if i == 0:
            return '#' + s


def numbered(lines):
    """The rules with each piece replaced by #CODE of its line number."""
    out = []
    for i, line in enumerate(lines):
        a = line.find('(')
        b = line.find(')', a + 1) if a >= 0 else -1
        c = line.find('=', b + 1) if b >= 0 else -1
        out.append(line if c < 0 else line[:c + 1] + line_code(i))
    return out


def split_pieces(tr):
    """'[p1/p2/...]' -> pieces; the piece of a letter no rule takes, ' /_X', holds a slash of its own."""
    parts, out, i = tr[1:-1].split('/'), [], 0
    while i < len(parts):
        if parts[i] == ' ' and i + 1 < len(parts) and len(parts[i + 1]) == 2 and parts[i + 1][0] == '_':
            out.append(' /' + parts[i + 1])
            i += 2
        else:
            out.append(parts[i])
            i += 1
    return out


def run_tool(tool, rules_path, exc_path, words):
    p = subprocess.run([tool, 'phonetic', rules_path, exc_path], input='\n'.join(words) + '\n',
                       capture_output=True, text=True, check=True)
    return [l.split('\t', 1)[1] for l in p.stdout.split('\n')[:len(words)]]


def _read_chunk(job):
    tool, rules_path, numbered_path, exc_path, words, shape, want = job
    real = run_tool(tool, rules_path, exc_path, words)
    if not want:
        return dict(zip(words, real))
    ids = run_tool(tool, numbered_path, exc_path, words)
    out = {}
    for w, a, b in zip(words, real, ids):
        if '][' in a or not a.startswith('['):
            continue
        pa, pb = split_pieces(a), split_pieces(b)
        pos = k = 0
        res = []
        for y in pb:
            if y.startswith('#'):
                li = 0
                for ch in y[1:]:
                    li = li * len(CODE_LETTERS) + CODE_LETTERS.index(ch)
                n = 1 + shape[li][1]
                res.append((pos, li, '/'.join(pa[k:k + n])))
                pos += shape[li][0]
                k += n
            else:
                res.append((pos, None, pa[k] if k < len(pa) else ''))
                pos += 1
                k += 1
        if k == len(pa):
            out[w] = (res, a, pos)
    return out


class Reader:
    """verbia-tool over many words, several runs at a time."""

    def __init__(self, tool, exc_path, jobs):
        self.tool, self.exc_path, self.jobs = tool, exc_path, jobs

    def read(self, lines, words):
        """Yields, a part of WORDS at a time, {word: ([(position, line index or None, piece)],
        transcription, letters read)} for the words that make one item."""
        d = tempfile.mkdtemp(prefix='families.')
        rp, np_ = os.path.join(d, 'r.rgr'), os.path.join(d, 'n.rgr')
        ov.write_lines(rp, lines)
        ov.write_lines(np_, numbered(lines))
        shape = {}
        for i, line in enumerate(lines):
            r = ov.parse_rule(line)
            if r and r[1]:
                shape[i] = (len(r[1]), r[3].count('/'))
        jobs = [(self.tool, rp, np_, self.exc_path, words[i:i + CHUNK_WORDS], shape, True)
                for i in range(0, len(words), CHUNK_WORDS)]
        try:
            with concurrent.futures.ProcessPoolExecutor(self.jobs) as ex:
                yield from ex.map(_read_chunk, jobs)
        finally:
            for p in (rp, np_):
                os.remove(p)
            os.rmdir(d)


# ---------------------------------------------------------------- the blocks and their sites
def is_moved(line):
    """Whether a line is one that relocate() moved out of a block: a consonant and an e or o as its target,
    a '/' between their two pieces (no other line of the file writes one)."""
    r = ov.parse_rule(line)
    return bool(r) and len(r[1]) == 2 and r[1][0] in CONSONANTS and r[1][1] in LETTERS and '/' in r[3]


def strip_blocks(lines):
    """-> (lines without the open e and o blocks and the lines moved out of them, {letter: index where its
    block stood})."""
    lines = [l for l in lines if not is_moved(l)]
    blocks = {L: ov.find_block(lines, L) for L in LETTERS}
    out = list(lines)
    for L, (s, e) in sorted(blocks.items(), key=lambda x: -x[1][0]):
        del out[s:e]
    at = {L: blocks[L][0] - sum(e - s for M, (s, e) in blocks.items() if s < blocks[L][0]) for L in LETTERS}
    return out, at


def after_lines(lines, at):
    """-> (the plain cases after the blocks that write a closed e or o, every line of E and O after them)."""
    plain, after = set(), set()
    for i, line in enumerate(lines):
        r = ov.parse_rule(line)
        if r and r[1] and r[1][0] in at and i >= at[r[1][0]]:
            after.add(i)
            if r[1] in LETTERS and r[0] == '' and r[3].rstrip(' ') in ('e^', 'o^') and r[2][:1] not in ('U', 'I'):
                plain.add(i)
    return plain, after


def sites(res, plain, after):
    """[(piece index, position, stressed)] of the e and o the plain closed cases wrote; stressed is None for
    those that other lines after the blocks wrote (final -e, -o, ou), which a line of the blocks would spoil."""
    out = []
    for k, (pos, li, pc) in enumerate(res):
        if li in plain:
            out.append((k, pos, any(ch in 'EO' for ch in pc)))
        elif li in after:
            out.append((k, pos, None))
    return out


def opened(piece):
    return piece.replace('e^', 'e').replace('E^', 'E').replace('o^', 'o').replace('O^', 'O')


def wikipron_labels(res, found, refs, scorer):
    """{position: 'open'|'closed'} for the sites whose quality is the same in every way of writing the
    sites that makes the word right against one of its variants."""
    if not found or len(found) > 6:
        return {}

    def cost(ps):
        t = scorer.ours_tokens(ov.transcription(ps))
        return 99 if t is None else min(scorer.lev(scorer.fold(*t)[0], r) for r in refs)
    ok = collections.defaultdict(set)
    for combo in itertools.product((0, 1), repeat=len(found)):
        ps = list(res)
        for (k, pos, st), o in zip(found, combo):
            if o:
                ps[k] = (ps[k][0], ps[k][1], opened(ps[k][2]))
        if cost(ps) == 0:
            for (k, pos, st), o in zip(found, combo):
                ok[pos].add(o)
    return {pos: ('open' if 1 in v else 'closed') for pos, v in ok.items() if len(v) == 1}


# ---------------------------------------------------------------- the model
def next_class(s):
    if s[:1] in ('m', 'n'):
        return 'nasal'
    if s[:2] in ('lh', 'nh', 'ch') or s[:1] in ('j', 'x'):
        return 'palatal'
    return 'other'


def accented_kin(analyses):
    """{(stem index, letters before the vowel, the vowel, the letter after it): {'open', 'closed'}} from the
    forms of the dictionary with a written accent on an e or o: another form of the same stem with the same
    letters up to that vowel (`tivéramos` for `tiverem`, `comêssemos` for `comessem`) tells its quality."""
    kin = collections.defaultdict(set)
    for form, found in analyses.items():
        if not any(ch in form for ch in 'éêóô'):
            continue
        item = ov.prepare(form)
        if item is None:
            continue
        for i in range(len(item) - 1):
            if item[i] in 'eo' and item[i + 1] in "'^":
                q = 'open' if item[i + 1] == "'" else 'closed'
                for si, sf, pf in found:
                    kin[(si, item[:i], item[i], item[i + 2:i + 3])].add(q)
    return kin


class Model:
    """Features of a site and the logistic regression over them."""

    def __init__(self, stems, analyses, use):
        self.stems, self.analyses, self.use = stems, analyses, use
        self.family = collections.defaultdict(list)
        self.weights = {}
        self.kin = accented_kin(analyses) if 'kin' in use else {}

    def add_family(self, word, item, labels):
        for si, sf, pf in self.analyses.get(word, ()):
            for pos, (q, st, src) in labels.items():
                self.family[(si, item[:pos + 1].lower(), pos, st)].append((word, q, src))

    def features(self, w, item, pos, st):
        up = item.upper()
        right, left = up[pos + 1:], up[:pos]
        g = up[pos] + ('S' if st else 'u')
        f = [g]
        if 'letters' in self.use:
            f += [g + 'r' + right[:n] for n in range(1, 6) if n <= len(right)]
            if len(right) <= 5:
                f.append(g + '$' + right)
            base = right[:-1] if right.endswith('S') else right
            if len(base) <= 4:
                f.append(g + 'p$' + base)
            for n in (1, 2):
                if n <= len(left):
                    f += [g + 'l' + left[-n:] + 'r' + right[:2], g + 'l' + left[-n:] + 'r' + right[:3]]
            if len(left) <= 4:
                f.append(g + '%' + left)
        found = self.analyses.get(w, ())
        if 'class' in self.use:
            if not found:
                f.append(g + 'unknown')
            for si, sf, pf in found:
                lemma, flags = self.stems[si]
                if sf and sf.islower() and lemma[-2:] in ('ar', 'er', 'ir') and not pf:
                    stem = lemma[:-2].lower()
                    if w.startswith(stem) and pos < len(stem):
                        cell = 'verb' + lemma[-2:] + w[len(stem):]
                        f += [g + cell, g + cell + next_class(stem[pos + 1:]), g + cell + right[:1]]
                if sf == '' and pf == '':
                    f.append(g + 'stem')
                    f += [g + 'flag' + ch for ch in sorted(set(flags)) if ch.isupper()]
                elif sf and not sf.islower():
                    f.append(g + 'suffix' + sf)
            if any(sf == '' for _, sf, _ in self.analyses.get(w + 's', ())):
                f.append(g + 'pluralstem')
        if self.kin:
            nxt = item[pos + 1:pos + 2].lower()
            kin = set()
            for si, sf, pf in found:
                kin |= self.kin.get((si, item[:pos].lower(), up[pos].lower(), nxt), set())
            f += [g + 'kin' + q for q in sorted(kin)]
        if 'family' in self.use:
            votes = collections.Counter()
            seen = set()
            key = item[:pos + 1].lower()
            for si, sf, pf in found:
                for v, q, src in self.family.get((si, key, pos, st), ()):
                    if v != w and (v, q) not in seen:
                        seen.add((v, q))
                        votes[(q, src)] += 1
            f += [g + 'family' + q + src for (q, src) in sorted(votes)]
            if votes:
                o = sum(n for (q, s), n in votes.items() if q == 'open')
                c = sum(n for (q, s), n in votes.items() if q == 'closed')
                f.append(g + 'familymost' + ('open' if o > c else 'closed' if c > o else 'tie'))
        return f

    def train(self, X, Y, W, epochs=12, rate=0.3, l2=1e-4):
        """Logistic regression, AdaGrad steps, the samples in a fixed shuffled order."""
        w = collections.defaultdict(float)
        G = collections.defaultdict(lambda: 1e-6)
        order = list(range(len(X)))
        rnd = random.Random(0)
        for _ in range(epochs):
            rnd.shuffle(order)
            for i in order:
                p = self._sigmoid(sum(w[f] for f in X[i]))
                grad = (p - Y[i]) * W[i]
                for f in X[i]:
                    gg = grad + l2 * w[f]
                    G[f] += gg * gg
                    w[f] -= rate * gg / math.sqrt(G[f])
        self.weights = dict(w)

    @staticmethod
    def _sigmoid(z):
        return 1 / (1 + math.exp(-max(-30.0, min(30.0, z))))

    def p_open(self, features):
        return self._sigmoid(sum(self.weights.get(f, 0.0) for f in features))


def kind_of(w, analyses, listed):
    """A word's kind for its weight: how the dictionary has it (a stem, a verb form, another suffixed
    form, a prefixed form, not at all) and whether wbrazilian lists it."""
    a = analyses.get(w)
    if not a:
        k = 'none'
    elif any(sf == '' and pf == '' for _, sf, pf in a):
        k = 'stem'
    elif any(sf and sf.islower() for _, sf, pf in a):
        k = 'verb'
    elif any(sf for _, sf, pf in a):
        k = 'suffix'
    else:
        k = 'prefix'
    return k + ('+' if w in listed else '-')


# ---------------------------------------------------------------- growing the lines
def signature(letter, item, pos):
    """What the contexts of a site depend on: the letters before and after it, cut where no context reads."""
    up = item.upper()
    if any(ch in SPECIAL for ch in up):
        return None
    left, right = up[:pos], up[pos + 1:]
    return (letter, left if len(left) <= 4 else '<' + left[-2:], right if len(right) <= 5 else right[:5] + '>')


def contexts(sig):
    """The (letter, left, right) contexts of the lines that would match a site of signature SIG: the letters
    after the vowel (one to five, or one to four and the end of the word), an ending in a, e (or o after an
    e) of up to three letters with an optional plural s, and such an ending in a or e with the third person
    plural too (`\\%|M`); with nothing, one or two letters before the vowel, or the start of the word and the
    (at most four) letters before it."""
    L, left, right = sig
    lfull, rfull = not left.startswith('<'), not right.endswith('>')
    left, right = left.lstrip('<'), right.rstrip('>')
    rs = [right[:n] for n in range(1, 6) if n <= len(right)]
    if rfull and 1 <= len(right) <= 4:
        rs.append(right + '%')
    if rfull:
        base = right[:-1] if right.endswith('S') else right
        if 1 <= len(base) <= 3 and base[-1] in ('AEO' if L == 'E' else 'AE'):
            rs.append(base + '\\%')
        base = right[:-1] if right.endswith(('S', 'M')) else right
        if 1 <= len(base) <= 3 and base[-1] in 'AE':
            rs.append(base + '\\%|M')
    ls = [''] + [left[-n:] for n in (1, 2) if n <= len(left)]
    if lfull and len(left) <= 4:
        ls.append('%' + left)
    return [(L, l, r) for l in ls for r in rs]


def grow(gains, min_open, min_closed):
    """Greedy decision list over the signatures' gains {sig: gain of writing it open}: the context that gains
    most is appended while it gains at least MIN_OPEN, each preceded by the contexts inside it where closed
    gains at least MIN_CLOSED. -> [(letter, left, right, quality)] in file order."""
    sigs = sorted(gains)
    gain = [gains[s] for s in sigs]
    ids, ctxs, members, of = {}, [], [], []
    for i, s in enumerate(sigs):
        mine = []
        for c in contexts(s):
            j = ids.get(c)
            if j is None:
                j = ids[c] = len(ctxs)
                ctxs.append(c)
                members.append([])
            members[j].append(i)
            mine.append(j)
        of.append(mine)
    score = [0.0] * len(ctxs)
    for i, mine in enumerate(of):
        for j in mine:
            score[j] += gain[i]
    alive = [True] * len(sigs)

    def cover(i):
        if alive[i]:
            alive[i] = False
            for j in of[i]:
                score[j] -= gain[i]
    # on a tie the context that takes the plural first, then the shorter one
    rank = lambda j: ('\\' not in ctxs[j][2], len(ctxs[j][1]) + len(ctxs[j][2]), ctxs[j])
    heap = [(-score[j], rank(j), j) for j in range(len(ctxs)) if score[j] >= min_open]
    heapq.heapify(heap)
    out = []
    while heap:
        neg, _, j = heapq.heappop(heap)
        if abs(-neg - score[j]) > 1e-9:
            if score[j] >= min_open:
                heapq.heappush(heap, (-score[j], rank(j), j))
            continue
        inside_of = set(i for i in members[j] if alive[i])
        closed = []
        while True:
            sub, inside = collections.defaultdict(float), {}
            for i in sorted(inside_of):
                if not alive[i]:
                    continue
                for d in of[i]:
                    if d != j:
                        if d not in inside:
                            inside[d] = all(k in inside_of for k in members[d] if alive[k])
                        if inside[d]:
                            sub[d] -= gain[i]
            if not sub:
                break
            d, v = max(sub.items(), key=lambda x: (x[1], '\\' in ctxs[x[0]][2], -len(ctxs[x[0]][1]) - len(ctxs[x[0]][2])))
            if v < min_closed:
                break
            closed.append(ctxs[d] + ('closed',))
            for i in members[d]:
                cover(i)
        out += closed + [ctxs[j] + ('open',)]
        for i in inside_of:
            cover(i)
    return out


# ---------------------------------------------------------------- moving lines to the consonant before
def relocate(lines, reader, words, rounds=4):
    """Lines of the blocks whose left context ends in a consonant and whose right context reaches the end of
    the word go to the top of that consonant's list, the consonant and the vowel one target whose piece is
    the two pieces they had (`B(E)LA%=e` -> `(BE)LA%= b/E`), where every word of WORDS that such a line
    wrote had the same two pieces; a move is taken back when any word of WORDS reads otherwise after it.
    -> (lines, number of lines moved)."""
    blocks = {L: ov.find_block(lines, L) for L in LETTERS}
    cand = {}
    for L, (s, e) in blocks.items():
        for i in range(s, e):
            r = ov.parse_rule(lines[i])
            if r and r[1] == L and r[0] and r[0][-1] in CONSONANTS and r[2].endswith('%'):
                cand[i] = r
    length = {i: len(ov.parse_rule(l)[1]) for i, l in enumerate(lines) if ov.parse_rule(l) and ov.parse_rule(l)[1]}
    seen = collections.defaultdict(set)
    plain, used = {}, {}
    for part in reader.read(lines, words):
        for w, (res, tr, n) in part.items():
            plain[w] = tr
            mine = set()
            for k, (pos, li, pc) in enumerate(res):
                if li in cand:
                    mine.add(li)
                    p0, l0, pc0 = res[k - 1] if k else (None, None, None)
                    one = k and p0 + length.get(l0, 1) == pos and length.get(l0, 1) == 1
                    seen[li].add((pc0, pc) if one else None)
            if mine:
                used[w] = mine
    moved = {}
    for i, r in sorted(cand.items()):
        if len(seen.get(i, ())) != 1 or None in seen[i]:
            continue
        pc0, pc = next(iter(seen[i]))
        rep = pc0 + '/' + pc
        if len(rep) <= 11 and len(r[0]) <= 6:
            moved[i] = (r[0][-1], f'{r[0][:-1]}({r[0][-1]}{r[1]}){r[2]}={rep}')
    tops = {}
    for i, line in enumerate(lines):
        r = ov.parse_rule(line)
        if r and r[1] and r[1][0] not in tops:
            tops[r[1][0]] = i

    def build(mv):
        first = collections.defaultdict(list)
        for i, (c, line) in sorted(mv.items()):
            first[c].append(line)
        out = []
        for i, line in enumerate(lines):
            for c in sorted(first):
                if tops.get(c) == i:
                    out += first.pop(c)
            if i not in mv:
                out.append(line)
        return out
    for rnd in range(rounds):
        new = build(moved)
        where = {line: i for i, (c, line) in moved.items()}
        bad, differ = set(), 0
        read = set()
        for part in reader.read(new, words):
            for w, (res, tr, n) in part.items():
                read.add(w)
                if plain.get(w) != tr:
                    differ += 1
                    bad |= set(where[new[li]] for pos, li, pc in res if li is not None and new[li] in where)
                    bad |= set(li for li in used.get(w, ()) if li in moved)
        for w in plain:
            if w not in read:
                differ += 1
                bad |= set(li for li in used.get(w, ()) if li in moved)
        log(f'moving lines, round {rnd + 1}: {len(moved)} moved, {differ} words read otherwise, {len(bad)} taken back')
        if not differ:
            return new, len(moved)
        for i in bad:
            moved.pop(i, None)
        if not bad:
            break
    return list(lines), 0


# ---------------------------------------------------------------- lines that end the search early
def shortcuts(lines, reader, words, exc, listed, max_lines=300):
    """Every e and o that reaches a block is tested against each line of it until one matches, and most of
    them go on to the plain cases after it. A shortcut is a line put first in the block for a context (the
    letter before the vowel or none, one to three letters after it) where every e or o of WORDS that reaches
    the block is written the same, by whatever line: it writes that, so no word reads otherwise, and the e
    and o it takes skip the rest of the block. Chosen over the words of LISTED (the word list the speed is
    measured on), the one that saves most tests first, while a line saves more tests than it costs.
    -> (lines, number of shortcuts)."""
    blocks = {L: ov.find_block(lines, L) for L in LETTERS}
    rank, target = {}, {}
    for L in LETTERS:
        n = 0
        for i, line in enumerate(lines):
            r = ov.parse_rule(line)
            if r and r[1][:1] == L:
                rank[i], target[i] = n, r[1]
                n += 1
    start = {L: rank[blocks[L][0]] for L in LETTERS}
    outcome = collections.defaultdict(set)     # context -> the pieces written there (None: a longer target)
    members = collections.defaultdict(list)    # context -> the listed e and o it takes
    visits, reached = [], collections.Counter()
    for part in reader.read(lines, words):
        for w, (res, tr, n) in part.items():
            item = ov.item_of(w, exc)
            if item is None or len(item) != n:
                continue
            up = item.upper()
            for pos, li, pc in res:
                if li not in rank or target[li][0] not in LETTERS or rank[li] < start[target[li][0]]:
                    continue
                L = target[li][0]
                piece = pc.lower() if target[li] == L else None
                mine = [(L, l, r) for l in ('', up[pos - 1:pos]) if len(l) <= pos
                        for r in (up[pos + 1:pos + 1 + k] for k in (1, 2, 3) if pos + k < len(up))]
                for c in mine:
                    outcome[c].add(piece)
                if w in listed:
                    reached[L] += 1
                    for c in mine:
                        members[c].append(len(visits))
                    visits.append(rank[li] - start[L])
    alive = [True] * len(visits)
    gain = lambda c: sum(visits[i] for i in members[c] if alive[i])
    heap = [(-gain(c), c) for c in sorted(members) if len(outcome[c]) == 1 and None not in outcome[c]]
    heapq.heapify(heap)
    chosen = []
    while heap and len(chosen) < max_lines:
        neg, c = heapq.heappop(heap)
        g = gain(c)
        if g != -neg:
            heapq.heappush(heap, (-g, c))
            continue
        if g <= reached[c[0]]:
            break
        chosen.append(c)
        for i in members[c]:
            alive[i] = False
    out = list(lines)
    for L in sorted(LETTERS, key=lambda M: -blocks[M][0]):
        mine = [f'{l}({M}){r}={next(iter(outcome[(M, l, r)]))}' for (M, l, r) in chosen if M == L]
        out[blocks[L][0]:blocks[L][0]] = mine
    return out, len(chosen)


# ---------------------------------------------------------------- the whole
def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('rules'); ap.add_argument('exceptions'); ap.add_argument('out')
    ap.add_argument('--tool', required=True, help='verbia-tool (BUILD/tools/verbia-tool/verbia-tool)')
    ap.add_argument('--wikipron', action='append', default=[], help='WikiPron TSV to learn from (repeatable)')
    ap.add_argument('--stress', action='append', default=[], help='stress lexicon TSV to learn from (repeatable)')
    ap.add_argument('--dic', default='/usr/share/hunspell/pt_BR.dic')
    ap.add_argument('--aff', default='/usr/share/hunspell/pt_BR.aff')
    ap.add_argument('--words', default='/usr/share/dict/brazilian', help='word list read with the dictionary')
    ap.add_argument('--features', default='letters,class,family',
                    help='what the model reads: letters, class (the dictionary\'s word class and verb form), '
                         'family (the labels of the other forms of the stem), kin (the written accent of the '
                         'same vowel in another form of the stem)')
    ap.add_argument('--stress-weight', type=float, default=0.3, help='weight of a stress-lexicon label')
    ap.add_argument('--unstressed-open', type=float, default=0.03,
                    help='how likely an unstressed e or o of a word the lexicons lack is open (below 0: as the '
                         'model says)')
    ap.add_argument('--unstressed-confident', type=float, default=1.0,
                    help='the model\'s word for an unstressed e or o where it says open at least this likely')
    ap.add_argument('--reformed-weight', type=float, default=1.0,
                    help='weight of a form whose spelling before the reform had an acute on its ei or oi, as '
                         'a label (0: none)')
    ap.add_argument('--min-open', type=float, default=0.1, help='least gain of an open line, in words')
    ap.add_argument('--min-closed', type=float, default=0.2, help='least gain of a closed line inside one')
    ap.add_argument('--derived', default='mente,proparoxytone', help='openvowels.py --derived')
    ap.add_argument('--adverbs', action='append', default=[], help='openvowels.py --adverbs (repeatable)')
    ap.add_argument('--no-move', action='store_true', help='leave every line in the blocks')
    ap.add_argument('--no-shortcuts', action='store_true', help='write no shortcut lines')
    ap.add_argument('--jobs', type=int, default=4, help='verbia-tool runs at a time')
    a = ap.parse_args()
    reader = Reader(os.path.abspath(a.tool), os.path.abspath(a.exceptions), a.jobs)
    lines = ov.read_lines(a.rules)
    exc = ov.read_exceptions(a.exceptions)
    stripped, at = strip_blocks(lines)
    plain, after = after_lines(stripped, at)
    stems, analyses = load_dictionary(a.dic, a.aff)
    listed = set(nfc(l.strip()).lower() for l in open(a.words, encoding='utf-8') if l.strip())
    wik, st = ov.read_wikipron(a.wikipron), ov.read_stress(a.stress)
    words = sorted(set(analyses) | listed | set(wik) | set(st))
    log(f'{len(stems)} stems, {len(analyses)} forms; {len(words)} words to read')
    U, pieces = {}, {}
    for part in reader.read(stripped, words):
        for w, (res, tr, n) in part.items():
            item = ov.item_of(w, exc)
            if item is not None and len(item) == n:
                U[w] = (item, sites(res, plain, after))
                if w in wik:
                    pieces[w] = res
    log(f'{len(U)} words read')
    scorer = ov.load_scorer()
    labels = {}
    for w in sorted(set(wik) | set(st)):
        if w not in U:
            continue
        item, found = U[w]
        real = [x for x in found if x[2] is not None]
        if w in wik:
            refs = [scorer.fold(v)[0] for v in wik[w]]
            lab = wikipron_labels(pieces[w], real, refs, scorer)
            labels[w] = {pos: (lab[pos], s, 'w') for k, pos, s in real if pos in lab}
        else:
            q = ov.stressed_quality(st[w])
            if q:
                labels[w] = {pos: (q, s, 's') for k, pos, s in real if s}
    model = Model(stems, analyses, set(a.features.split(',')))
    for w in sorted(labels):
        model.add_family(w, U[w][0], labels[w])
    X, Y, W = [], [], []
    for w in sorted(labels):
        for pos, (q, s, src) in sorted(labels[w].items()):
            X.append(model.features(w, U[w][0], pos, s))
            Y.append(1 if q == 'open' else 0)
            W.append(1.0 if src == 'w' else a.stress_weight)
    model.train(X, Y, W)
    log(f'{len(X)} labelled e and o learnt from, {len(model.weights)} features')
    kinds = collections.Counter(kind_of(w, analyses, listed) for w in U)
    hits = collections.Counter(kind_of(w, analyses, listed) for w in wik if w in U)
    weight = {k: (hits[k] + 0.5) / n for k, n in kinds.items()}
    old = reformed(listed, analyses) if a.reformed_weight > 0 else {}
    log(f'{len(old)} forms whose old spelling had an acute on ei or oi')
    gains = collections.defaultdict(float)
    for w, (item, found) in U.items():
        wt = 1.0 if w in wik else weight[kind_of(w, analyses, listed)]
        lab = labels.get(w, {})
        if w not in wik and w in old:
            lab = dict(lab)
            for pos in old[w]:
                if item[pos:pos + 1].upper() in LETTERS:
                    lab[pos] = ('open', True, 'r')
            wt = max(wt, a.reformed_weight)
        for k, pos, s in found:
            sig = signature(item[pos].upper(), item, pos)
            if sig is None:
                continue
            if s is None:
                gains[sig] -= wt           # a line here spoils the word
                continue
            if w in wik:
                if pos not in lab:
                    continue
                p = 1.0 if lab[pos][0] == 'open' else 0.0
            else:
                if s or a.unstressed_open < 0:
                    p = model.p_open(model.features(w, item, pos, s))
                else:
                    p = a.unstressed_open
                    if a.unstressed_confident < 1:
                        q = model.p_open(model.features(w, item, pos, s))
                        if q >= a.unstressed_confident:
                            p = q
                if pos in lab and lab[pos][2] == 'r':
                    p = 1.0 if lab[pos][0] == 'open' else 0.0
                elif pos in lab:
                    p = (p + (lab[pos][0] == 'open')) / 2
            gains[sig] += wt * (2 * p - 1)
    found = grow(dict(gains), a.min_open, a.min_closed)
    new = {L: [ov.rule_line(L, l, rc, q) for (M, l, r, q) in found if M == L for rc in ov.split_right(r)]
           for L in LETTERS}
    out = list(stripped)
    for L in sorted(LETTERS, key=lambda M: -at[M]):
        out[at[L]:at[L]] = new[L]
    groups = set(g for g in a.derived.split(',') if g)
    out = ov.add_derived(out, LETTERS, groups, ov.read_adverbs(a.adverbs) if a.adverbs else None)
    grown = len(out) - len(stripped)
    moved = 0
    if not a.no_move:
        out, moved = relocate(out, reader, sorted(U))
    short = 0
    if not a.no_shortcuts:
        out, short = shortcuts(out, reader, sorted(U), exc, listed)
    ov.write_lines(a.out, out)
    log(f'E: {len(new["E"])} lines, O: {len(new["O"])} lines, {grown - len(new["E"]) - len(new["O"])} of '
        f'derived words; {moved} moved to a consonant; {short} shortcuts; {len(out)} lines written')


if __name__ == '__main__':
    main()
