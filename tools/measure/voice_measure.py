#!/usr/bin/python3
"""Measures the synthetic voice: coverage of the databases, joins, closeness to the source voice,
durations per speed, speed against the source voice's own renderer, and a spectrogram.

Run with Debian's python3 (numpy from the python3-numpy package):
    tools/measure/voice_measure.py BUILD COMMAND [options]
BUILD is the build directory: its verbia-tool is used with VERBIA_PREFIX=BUILD/stage, whose drive_c
holds the staged rules, exceptions, recordings and databases.

Commands (one or more): coverage, joins, closeness, loss, pace, shortwords, durations, speed, devicecheck, spectrogram, all.
"""
import math
import os
import re
import resource
import subprocess
import sys
import tempfile
import time
import unicodedata
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = "/work/shared/data/corpus"
DICTIONARY = "/usr/share/dict/brazilian"
RATE = 11025


# ---- running the tools ------------------------------------------------------------------------

def tool(build, args, stdin_text=None):
    """verbia-tool of the build (VERBIA_TOOL overrides), on the build's staged data (VERBIA_PREFIX overrides)."""
    env = dict(os.environ)
    env.setdefault("VERBIA_PREFIX", os.path.join(build, "stage"))
    env.setdefault("VERBIA_HOST", "headless")
    program = os.environ.get("VERBIA_TOOL", os.path.join(build, "tools", "verbia-tool", "verbia-tool"))
    result = subprocess.run([program] + args,
                            input=stdin_text.encode("utf-8") if stdin_text is not None else None,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode("utf-8", "replace"))
        raise SystemExit("verbia-tool %s failed (%d)" % (" ".join(args[:1]), result.returncode))
    return result.stdout.decode("utf-8", "replace")


def speak_to_wav(build, text, path, speed=2, pieces=None):
    args = ["speak", "--speed", str(speed), "--out", path]
    if pieces:
        args += ["--pieces", pieces]
    tool(build, args + ["-"], text)


def espeak_to_wav(text, path, rate_wpm=None):
    """The source voice's own rendering, at 11025 samples per second like ours."""
    raw = path + ".22k.wav"
    args = ["espeak-ng", "-v", "pt-br", "-w", raw]
    if rate_wpm:
        args += ["-s", str(rate_wpm)]
    subprocess.run(args + [text], check=True)
    # 8-bit unsigned like ours, and rounded without dither as our pieces are, so that quantisation noise
    # is the same on both sides (sox dithers by default: 1.2 dB of the distance)
    subprocess.run(["sox", raw, "-r", str(RATE), "-b", "8", "-e", "unsigned-integer", "-D", path], check=True)
    os.remove(raw)


def read_wav(path):
    with wave.open(path, "rb") as w:
        rate, width, frames = w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes())
    if width == 1:
        x = (np.frombuffer(frames, dtype=np.uint8).astype(np.float64) - 128.0) / 128.0
    else:
        x = np.frombuffer(frames, dtype=np.int16).astype(np.float64) / 32768.0
    return x, rate


# ---- texts ------------------------------------------------------------------------------------------

def corpus_text():
    parts = []
    for name in sorted(os.listdir(CORPUS)):
        with open(os.path.join(CORPUS, name), encoding="utf-8") as f:
            parts.append(f.read())
    return "\n".join(parts)


def corpus_sentences(count=100):
    text = re.sub(r"\s+", " ", corpus_text().replace("\u2014", " "))
    sentences = [s.strip() for s in re.split(r"(?<=[.!?])\s+", text)]
    good = [s for s in sentences if 40 <= len(s) <= 160 and not re.search(r"[0-9]", s)]
    step = max(1, len(good) // count)
    return good[::step][:count]


def corpus_words():
    return re.findall(r"[A-Za-zÀ-ÿ]+", corpus_text())


def paragraph():
    return ("Uma noite destas, vindo da cidade para o Engenho Novo, encontrei no trem da Central um rapaz "
            "aqui do bairro, que eu conheço de vista e de chapéu. Cumprimentou-me, sentou-se ao pé de mim, "
            "falou da Lua e dos ministros, e acabou recitando-me versos.")


def page(characters=3000):
    text = re.sub(r"\s+", " ", corpus_text())
    start = text.index("Uma noite destas")
    cut = text[start:start + characters]
    return cut[:cut.rfind(" ")]


# ---- features ---------------------------------------------------------------------------------------

def mel_filterbank(bands, fft_size, rate, low=80.0, high=5000.0):
    def mel(f):
        return 2595.0 * math.log10(1.0 + f / 700.0)

    def hz(m):
        return 700.0 * (10 ** (m / 2595.0) - 1.0)

    points = [hz(m) for m in np.linspace(mel(low), mel(high), bands + 2)]
    bins = np.floor((fft_size + 1) * np.array(points) / rate).astype(int)
    bank = np.zeros((bands, fft_size // 2 + 1))
    for b in range(bands):
        left, centre, right = bins[b], bins[b + 1], bins[b + 2]
        for k in range(left, centre):
            bank[b, k] = (k - left) / max(1, centre - left)
        for k in range(centre, right):
            bank[b, k] = (right - k) / max(1, right - centre)
    return bank


def cepstra(frames, rate=RATE, fft_size=512, bands=24, keep=12, floor=None):
    """Mel-frequency cepstral coefficients 1..keep of each row of frames. Band energies are floored
    60 dB below the loudest band (or at floor), so that near-silence and 8-bit quantisation noise do
    not dominate the distances."""
    window = np.hanning(frames.shape[1])
    spectrum = np.abs(np.fft.rfft(frames * window, fft_size)) ** 2
    energies = spectrum @ mel_filterbank(bands, fft_size, rate).T
    if floor is None:
        floor = energies.max() * 1e-6
    # log amplitude and an orthonormal DCT, the scale the usual mel-cepstral distance assumes
    energies = 0.5 * np.log(np.maximum(energies, max(floor, 1e-12)))
    n = np.arange(bands)
    dct = math.sqrt(2.0 / bands) * np.cos(np.pi / bands * (n[None, :] + 0.5) * np.arange(1, keep + 1)[:, None])
    return energies @ dct.T


def band_floor(x, rate=RATE, fft_size=512, bands=24):
    """60 dB below the loudest band energy of the whole signal, in 256-sample frames."""
    frames = framed(x, 256, 128)
    window = np.hanning(256)
    spectrum = np.abs(np.fft.rfft(frames * window, fft_size)) ** 2
    return (spectrum @ mel_filterbank(bands, fft_size, rate).T).max() * 1e-6


def framed(x, length, hop):
    if len(x) < length:
        x = np.concatenate([x, np.zeros(length - len(x))])
    count = 1 + (len(x) - length) // hop
    index = np.arange(length)[None, :] + hop * np.arange(count)[:, None]
    return x[index]


def trim_silence(x, threshold=0.02):
    loud = np.nonzero(np.abs(x) > threshold)[0]
    return x[loud[0]:loud[-1] + 1] if len(loud) else x


MCD_SCALE = 10.0 / math.log(10.0) * math.sqrt(2.0)


def dtw_mcd(a, b):
    """Mean mel-cepstral distance (dB) along the best path with steps (1,1), (1,2), (2,1)."""
    d = MCD_SCALE * np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(axis=2))
    n, m = d.shape
    big = 1e18
    total = np.full((n, m), big)
    steps = np.zeros((n, m))
    total[0, 0], steps[0, 0] = d[0, 0], 1
    for i in range(1, n):
        candidates = []
        # from (i-1, j-1)
        c1 = np.full(m, big); s1 = np.zeros(m)
        c1[1:], s1[1:] = total[i - 1, :-1], steps[i - 1, :-1]
        candidates.append((c1, s1))
        c2 = np.full(m, big); s2 = np.zeros(m)
        c2[2:], s2[2:] = total[i - 1, :-2], steps[i - 1, :-2]
        candidates.append((c2, s2))
        if i >= 2:
            c3 = np.full(m, big); s3 = np.zeros(m)
            c3[1:], s3[1:] = total[i - 2, :-1], steps[i - 2, :-1]
            candidates.append((c3, s3))
        costs = np.stack([c for c, _ in candidates])
        counts = np.stack([s for _, s in candidates])
        best = np.argmin(costs, axis=0)
        chosen = costs[best, np.arange(m)]
        total[i] = np.where(chosen < big, chosen + d[i], big)
        steps[i] = counts[best, np.arange(m)] + 1
    if total[-1, -1] >= big:
        return float("nan")
    return total[-1, -1] / steps[-1, -1]


def wav_cepstra(path):
    x, rate = read_wav(path)
    if rate != RATE:
        raise SystemExit("%s: %d samples per second, expected %d" % (path, rate, RATE))
    x = trim_silence(x)
    return cepstra(framed(x, 276, 110), floor=band_floor(x))  # 25 ms frames every 10 ms


# ---- the measurements -------------------------------------------------------------------------------

def coverage(build, out):
    with open(DICTIONARY, encoding="utf-8") as f:
        dictionary = f.read()
    words = corpus_words()
    distinct = sorted(set(words))
    results = {}
    for label, text in (("dictionary (%s)" % DICTIONARY, dictionary),
                        ("corpus, distinct words", "\n".join(distinct)),
                        ("corpus, running words", "\n".join(words))):
        line = tool(build, ["units", "--summary"], text).strip()
        results[label] = line
        out.append("coverage %s: %s" % (label, line))
    for speed in (1, 2, 3):  # speeds 4 and 5 play the databases of 3 and 1
        line = tool(build, ["units", "--grammar", "--summary", "--speed", str(speed)]).strip()
        out.append("coverage of the unit grammar (every unit of our alphabet's syllables), speed %d: %s" % (speed, line))
    silent = tool(build, ["units"], "\n".join(distinct))
    bad = [l for l in silent.splitlines() if ":silent" in l or ":noise" in l]
    out.append("coverage: corpus words with a silent or noise name: %d (first: %s)" %
               (len(bad), "; ".join(bad[:5])))
    return results


JOIN_FRAME = 256  # 23 ms on each side of a join
EDGE = 55  # 5 ms: a join with silence this close on either side is a silence edge, not a join


def quiet_below(x, frame=JOIN_FRAME):
    """The level 35 dB below the loudest frame of x: closures and pauses lie below it."""
    return max(np.sqrt(np.mean(framed(x, frame, frame // 2) ** 2, axis=1)).max(), 1e-9) * 10 ** (-35 / 20)


def rms(x):
    return float(np.sqrt(np.mean(x ** 2))) if len(x) else 0.0


LEVEL_WINDOW = 110  # 10 ms, about a pitch period


def ends_in_vowel(name):
    return name.startswith("$") and (name[-1].upper() in "AEIOUWY" or name.endswith(("CIRC", "TIL")))


def starts_with_vowel(name):
    """A vowel or a glide heard as one: not a glide before a vowel, which is an onset."""
    body = name[1:].upper()
    if not name.startswith("$") or not body or body[0] not in "AEIOUWY":
        return False
    return not (body[0] in "WY" and len(body) > 1 and body[1] in "AEIOU")


def voiced_before(x, t, window=220):
    """The 20 ms before t repeat with a pitch period (80 to 130 samples): a vowel, not a consonant."""
    if t < window + 130:
        return False
    a = x[t - window:t]
    best = 0.0
    for lag in range(80, 131):
        b = x[t - window - lag:t - lag]
        d = math.sqrt(float(np.dot(a, a)) * float(np.dot(b, b)))
        if d > 0:
            best = max(best, float(np.dot(a, b)) / d)
    return best > 0.6


def last_vowel(name):
    body = name[1:].upper()
    for mark in ("CIRC", "TIL"):
        if body.endswith(mark):
            body = body[:-len(mark)]
    vowels = [c for c in body if c in "AEIOU"]
    return vowels[-1] if vowels else ""


def continues_its_vowel(before, after):
    """A syllable then a piece that starts with the same vowel: the vowel + glide piece of "não", "mãe",
    "kaw", where the two pieces meet inside that vowel."""
    return ends_in_vowel(before) and starts_with_vowel(after) and last_vowel(before) == after[1:2].upper()


def level_step(x, t):
    """The step in level across t, in dB: the RMS of the 10 ms before against the 10 ms after."""
    before, after = rms(x[max(0, t - LEVEL_WINDOW):t]), rms(x[t:t + LEVEL_WINDOW])
    return abs(20.0 * math.log10(max(before, 1e-9) / max(after, 1e-9)))


def join_distance(x, t, floor, quiet):
    """The mel-cepstral distance between the 23 ms before t and the 23 ms after it; None where either side,
    or the 5 ms touching t on either side, is quiet: a closure, a pause or a silence edge, where no
    spectral jump is heard."""
    if t - JOIN_FRAME < 0 or t + JOIN_FRAME > len(x):
        return None
    left, right = x[t - JOIN_FRAME:t], x[t:t + JOIN_FRAME]
    if min(rms(left), rms(right), rms(x[t - EDGE:t]), rms(x[t:t + EDGE])) < quiet:
        return None
    a, b = cepstra(np.stack([left, right]), floor=floor)
    return MCD_SCALE * np.linalg.norm(a - b)


ESPEAK_VOWELS = set("aeiouAEIOUyY&@")
# The rate (words a minute) the speed-2 database is recorded at, for espeak-ng's reading of the reference.
REFERENCE_RATE = "110"


def has_step(x, t):
    """A click at a join: the wave steps by more than 1/8 of full scale there, and by more than 3 times
    the steps around it."""
    around = float(np.median(np.abs(np.diff(x[max(0, t - 50):t + 50]))))
    return abs(x[t] - x[t - 1]) > max(16 / 128, 3 * around)


def espeak_vowel_middles(marks):
    """The middle of each vowel of espeak-ng's reading between two other phones: where a join from vowel to
    vowel (a unit cut inside its vowel) would fall."""
    return [(marks[k][0] + marks[k + 1][0]) // 2 for k in range(1, len(marks) - 1)
            if not marks[k][1].startswith("_") and marks[k][1][0] in ESPEAK_VOWELS]


def espeak_boundaries(marks):
    """The phone boundaries of espeak-ng's reading where our voice joins two pieces: after a vowel (before
    a consonant or another vowel) and between two consonants. A consonant into its vowel lies inside one
    of our pieces, and a boundary next to a pause is no join."""
    kinds = ["pause" if name.startswith("_") else "vowel" if name[0] in ESPEAK_VOWELS else "consonant"
             for _, name in marks]
    return [marks[k][0] for k in range(1, len(marks))
            if "pause" not in (kinds[k - 1], kinds[k]) and not (kinds[k - 1] == "consonant" and kinds[k] == "vowel")]


def joins(build, out, sentences):
    voice = os.environ.get("VERBIA_VOICE_BUILDER", os.path.join(build, "tools", "voice", "verbia-voice"))
    with tempfile.TemporaryDirectory() as folder:
        join_distances, inside_distances, recorded_distances = [], [], []
        espeak_joins, espeak_inside, espeak_middles = [], [], []
        join_steps, espeak_steps, vowel_steps, vowel_joins = [], [], [], []
        before_vowel = 0
        not_counted = 0
        steps, contiguous = 0, 0
        for sentence in sentences:
            wav, pieces = os.path.join(folder, "s.wav"), os.path.join(folder, "s.txt")
            speak_to_wav(build, sentence, wav, speed=2, pieces=pieces)
            x, _ = read_wav(wav)
            floor, quiet = band_floor(x), quiet_below(x)
            named = [l.split() for l in open(pieces) if l.strip()]
            spans = [(int(f[0]), int(f[1])) for f in named if int(f[1]) > 0]
            names = [f[2] for f in named if int(f[1]) > 0]
            # Runs of pieces with no pause between them: a join's frames must stay inside one run, or
            # they would measure a pause and the next join too.
            run_start, run_end = [0] * len(spans), [0] * len(spans)
            for k, (start, length) in enumerate(spans):
                run_start[k] = run_start[k - 1] if k and spans[k - 1][0] + spans[k - 1][1] == start else start
            for k in range(len(spans) - 1, -1, -1):
                start, length = spans[k]
                following = k + 1 < len(spans) and spans[k + 1][0] == start + length
                run_end[k] = run_end[k + 1] if following else start + length
            for k, (start, length) in enumerate(spans):
                end = start + length
                for t in range(start + JOIN_FRAME, end - JOIN_FRAME + 1, JOIN_FRAME // 2):
                    d = join_distance(x, t, floor, quiet)
                    if d is not None:
                        inside_distances.append(d)
                        # frames wholly in a piece's tail (copies of one 100-sample period) are no
                        # recorded sound: the figure without them does not depend on the tails' length
                        span = x[t - JOIN_FRAME:t + JOIN_FRAME]
                        if not np.array_equal(span[100:], span[:-100]):
                            recorded_distances.append(d)
                if k + 1 < len(spans) and spans[k + 1][0] == end:
                    if 1 < end < len(x):
                        contiguous += 1
                        steps += has_step(x, end)
                    d = None
                    if end - JOIN_FRAME >= run_start[k] and end + JOIN_FRAME <= run_end[k]:
                        d = join_distance(x, end, floor, quiet)
                    if d is None:
                        not_counted += 1
                    else:
                        join_distances.append(d)
                        join_steps.append(level_step(x, end))
                        if continues_its_vowel(names[k], names[k + 1]):
                            if voiced_before(x, end):
                                vowel_steps.append(level_step(x, end))
                                vowel_joins.append(d)
                            else:
                                before_vowel += 1
            # The reference point: espeak-ng's own reading of the sentence at the rate of the speed-2
            # voice, measured the same way at the phone boundaries where ours joins pieces.
            theirs, marks_file = os.path.join(folder, "e.wav"), os.path.join(folder, "e.txt")
            subprocess.run([voice, "render", REFERENCE_RATE, sentence, theirs, marks_file], check=True)
            y, _ = read_wav(theirs)
            floor, quiet = band_floor(y), quiet_below(y)
            marks = [(int(a), b) for a, b in (l.split() for l in open(marks_file) if l.strip())]
            boundaries = espeak_boundaries(marks)
            for t in boundaries:
                d = join_distance(y, t, floor, quiet)
                if d is not None:
                    espeak_joins.append(d)
                    espeak_steps.append(level_step(y, t))
            for t in espeak_vowel_middles(marks):
                d = join_distance(y, t, floor, quiet)
                if d is not None:
                    espeak_middles.append(d)
            near = np.zeros(len(y), dtype=bool)
            for t in boundaries:
                near[max(0, t - JOIN_FRAME // 2):t + JOIN_FRAME // 2] = True
            for t in range(JOIN_FRAME, len(y) - JOIN_FRAME + 1, JOIN_FRAME // 2):
                if not near[t]:
                    d = join_distance(y, t, floor, quiet)
                    if d is not None:
                        espeak_inside.append(d)
        inside = float(np.median(inside_distances))
        joined = np.array(join_distances)
        ratio = float(np.median(joined)) / inside
        # The pieces hold transitions of their own (the k to a of "$ka"): a join no rougher than those is
        # no rougher than a change of sound inside a recorded piece.
        inside95 = float(np.percentile(inside_distances, 95))
        out.append("joins (speed 2, %d sentences): %d voiced joins (%d more at a closure, a pause or a silence edge, "
                   "not counted); median distance across a join %.2f dB, median frame-to-frame inside pieces %.2f dB: "
                   "ratio %.2f (target <= 2); joins above 2x: %.1f%%, 90th percentile ratio %.2f; joins rougher "
                   "than the 95th percentile inside pieces (%.2f dB): %.1f%%" %
                   (len(sentences), len(joined), not_counted, float(np.median(joined)), inside, ratio,
                    100.0 * float(np.mean(joined > 2 * inside)), float(np.percentile(joined, 90)) / inside,
                    inside95, 100.0 * float(np.mean(joined > inside95))))
        recorded = float(np.median(recorded_distances))
        out.append("joins against the recorded sound only (frames in the repeated tails left out): median inside "
                   "%.2f dB, ratio %.2f" % (recorded, float(np.median(joined)) / recorded))
        out.append("joins with a click (a step of more than 1/8 of full scale and 3 times the steps around it): "
                   "%d of %d (%.1f%%)" % (steps, contiguous, 100.0 * steps / max(1, contiguous)))
        theirs_median = float(np.median(espeak_joins))
        out.append("joins, reference point: espeak-ng's own reading (%s words a minute, its own pitch) at the same "
                   "kind of phone boundaries (after a vowel, between consonants): %d boundaries, median %.2f dB, "
                   "%.2f times its frame-to-frame median elsewhere (%.2f dB) and %.2f times our median inside "
                   "pieces; our median join is %.2f times its median boundary" %
                   (REFERENCE_RATE, len(espeak_joins), theirs_median, theirs_median / float(np.median(espeak_inside)),
                    float(np.median(espeak_inside)), theirs_median / inside, float(np.median(joined)) / theirs_median))
        out.append("level step across the joins counted above (RMS of the 10 ms before against the 10 ms after): "
                   "median %.1f dB, 90th percentile %.1f dB; espeak-ng's own reading at its boundaries of the same "
                   "kind: median %.1f dB, 90th percentile %.1f dB; at the %d joins inside a vowel (a syllable, shortened, "
                   "then a piece that goes on with its vowel, as the vowel + glide of não): median %.1f dB, 90th percentile %.1f dB (%d more where the shortened "
                   "syllable ends before its vowel, in the noise or closure of its consonant)" %
                   (float(np.median(join_steps)), float(np.percentile(join_steps, 90)), float(np.median(espeak_steps)),
                    float(np.percentile(espeak_steps, 90)), len(vowel_steps), float(np.median(vowel_steps)),
                    float(np.percentile(vowel_steps, 90)), before_vowel))
        out.append("spectral distance across the joins inside a vowel: median %.2f dB (espeak-ng in the middle of its "
                   "vowels: median %.2f dB)" % (float(np.median(vowel_joins)), float(np.median(espeak_middles))))
        out.append("joins, second reference point: the same reading measured in the middle of its vowels, where "
                   "units cut inside a vowel would join: %d points, median %.2f dB, %.2f times its median elsewhere" %
                   (len(espeak_middles), float(np.median(espeak_middles)),
                    float(np.median(espeak_middles)) / float(np.median(espeak_inside))))


def plain_sentences(sentences):
    """The sentences with their punctuation removed: words and single spaces only."""
    return [" ".join(re.findall(r"[^\W\d_]+", s)) for s in sentences]


def transcriptions(build, sentence):
    """Our transcription of a sentence, word by word as speech converts it."""
    lines = tool(build, ["phonetic"], "\n".join(sentence.split()) + "\n").splitlines()
    return "".join(l.split("\t", 1)[1] for l in lines if "\t" in l)


def sounded_length(x):
    """Samples from the first to the last one more than 2 steps of 8 bits from silence."""
    loud = np.nonzero(np.abs(x) > 0.02)[0]
    return int(loud[-1] - loud[0] + 1) if len(loud) else 0


def concatenation_loss(build, out, sentences, speeds=(1, 2, 3)):
    """Our rendering against espeak-ng reading our own transcription: same phonemes, the pieces' flat
    pitch, the rate that matches our length, both 8-bit undithered; what is left is what the joining
    loses."""
    voice = os.environ.get("VERBIA_VOICE_BUILDER", os.path.join(build, "tools", "voice", "verbia-voice"))
    labels = {1: "DIFONES (speed 1)", 2: "DIFONES3 (speed 2)", 3: "DIFONES2 (speed 3)", 4: "DIFONES2 (speed 4)",
              5: "DIFONES (speed 5)"}
    with tempfile.TemporaryDirectory() as folder:
        scores = {speed: [] for speed in speeds}
        rates = {speed: [] for speed in speeds}
        for sentence in plain_sentences(sentences):
            transcription = transcriptions(build, sentence)
            for speed in speeds:
                ours, theirs = os.path.join(folder, "ours.wav"), os.path.join(folder, "theirs.wav")
                speak_to_wav(build, sentence, ours, speed=speed)
                x, rate = read_wav(ours)
                length = sounded_length(x) * RATE // rate
                result = subprocess.run([voice, "reference", transcription, str(length), theirs], check=True,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
                rates[speed].append(int(re.search(r"rate=(\d+)", result).group(1)))
                if rate != RATE:  # speed 5 plays at a raised rate: compare the samples as they are
                    ours = resampled(ours, folder)
                scores[speed].append(dtw_mcd(wav_cepstra(ours), wav_cepstra(theirs)))
        for speed in speeds:
            v = np.array(scores[speed])
            good = v[~np.isnan(v)]
            out.append("concatenation loss %s: mean MCD %.2f dB over %d sentences without punctuation (%d beyond the "
                       "2x warp; espeak-ng at %d to %d words a minute, median %d, to match our length)" %
                       (labels[speed], float(np.mean(good)) if len(good) else float("nan"), len(good),
                        int(np.isnan(v).sum()), min(rates[speed]), max(rates[speed]), int(np.median(rates[speed]))))


def pace(build, out, sentences, speeds=(1, 2, 3, 4, 5)):
    """Syllables a second at each speed: the vowels of our own transcription over the length of the sound
    without its silent ends, corpus sentences without punctuation."""
    plain = plain_sentences(sentences)
    vowels = [len(re.findall(r"[aeiouAEIOU]", transcriptions(build, s))) for s in plain]
    with tempfile.TemporaryDirectory() as folder:
        figures = []
        for speed in speeds:
            seconds = 0.0
            for sentence in plain:
                path = os.path.join(folder, "p.wav")
                speak_to_wav(build, sentence, path, speed=speed)
                x, rate = read_wav(path)
                seconds += sounded_length(x) / rate
            figures.append(sum(vowels) / seconds)
        out.append("pace over %d sentences without punctuation (%d syllables), speeds %s: %s syllables a second "
                   "(speed 2 target >= 5.5)" % (len(plain), sum(vowels), ", ".join(str(s) for s in speeds),
                                                ", ".join("%.2f" % f for f in figures)))


LONE_VOWELS = ["é", "e", "a", "o", "ó", "à", "ê"]
VOWEL_AND_S = ["os", "as", "es"]
NASAL_DIPHTHONGS = ["não", "mão", "pão", "mãe", "põe", "bem", "sem", "quem", "também", "então", "ninguém"]


def spoken_pieces(build, text, folder, speed=2):
    """Our rendering of a text and the "start length" of each piece appended."""
    wav, pieces = os.path.join(folder, "w.wav"), os.path.join(folder, "w.txt")
    speak_to_wav(build, text, wav, speed=speed, pieces=pieces)
    x, _ = read_wav(wav)
    spans = [l.split() for l in open(pieces) if l.strip()]
    return x, [(int(f[0]), int(f[1])) for f in spans if int(f[1]) > 0]


def last_syllable_of_source(build, word, folder):
    """Seconds from the onset of the last syllable to the end of the sound, in espeak-ng's own reading of
    the word at its default rate: the onset is the last consonant its phoneme marks put before a vowel."""
    voice = os.environ.get("VERBIA_VOICE_BUILDER", os.path.join(build, "tools", "voice", "verbia-voice"))
    wav, marks_file = os.path.join(folder, "s.wav"), os.path.join(folder, "s.txt")
    subprocess.run([voice, "render", "175", word, wav, marks_file], check=True)
    y, _ = read_wav(wav)
    marks = [(int(a), b) for a, b in (l.split() for l in open(marks_file) if l.strip())]
    phones = [(t, n) for t, n in marks if not n.startswith("_")]
    vowel = [n[0] in ESPEAK_VOWELS for _, n in phones]
    onsets = [k for k in range(len(phones) - 1) if not vowel[k] and vowel[k + 1]]
    loud = np.nonzero(np.abs(y) > 0.02)[0]
    start = max(phones[onsets[-1]][0] if onsets else 0, int(loud[0]))
    return (int(loud[-1]) + 1 - start) / RATE


def short_words(build, out):
    """Words heard whole: a lone vowel at speed 2, the vowel of a vowel + s, and the nasal diphthongs
    against the source voice's own reading of the same words."""
    with tempfile.TemporaryDirectory() as folder:
        lone = []
        for word in LONE_VOWELS:
            x, _ = spoken_pieces(build, word, folder)
            lone.append("%s %.0f ms" % (word, 1000.0 * sounded_length(x) / RATE))
        out.append("lone vowels at speed 2 (target >= 90 ms): " + ", ".join(lone))
        vowel = []
        for word in VOWEL_AND_S:
            _, spans = spoken_pieces(build, word, folder)
            vowel.append("%s %.0f ms" % (word, 1000.0 * spans[0][1] / RATE))
        out.append("the vowel of a vowel + s at speed 2 (target >= 45 ms): " + ", ".join(vowel))
        nasal, worst = [], 0.0
        for word in NASAL_DIPHTHONGS:
            _, spans = spoken_pieces(build, word, folder)
            ours = sum(l for _, l in spans[-2:]) / RATE  # the syllable before the glide and the diphthong
            theirs = last_syllable_of_source(build, word, folder)
            worst = max(worst, ours / theirs)
            nasal.append("%s %.0f/%.0f ms" % (word, 1000 * ours, 1000 * theirs))
        out.append("nasal diphthongs at speed 2, the last syllable ours/the source voice's (target: at most 1.15 "
                   "times; worst %.2f): %s" % (worst, ", ".join(nasal)))


def resampled(path, folder):
    target = os.path.join(folder, "resampled.wav")
    subprocess.run(["sox", path, "-r", str(RATE), "-b", "8", "-e", "unsigned-integer", "-D", target], check=True)
    return target


def closeness(build, out, sentences):
    with tempfile.TemporaryDirectory() as folder:
        scores = {"espeak-ng -s 140 (reference point)": []}
        speeds = {1: "DIFONES (speed 1)", 2: "DIFONES3 (speed 2)", 3: "DIFONES2 (speed 3)"}
        for label in speeds.values():
            scores[label] = []
        for sentence in sentences:
            reference = os.path.join(folder, "ref.wav")
            espeak_to_wav(sentence, reference)
            ref = wav_cepstra(reference)
            other = os.path.join(folder, "slow.wav")
            espeak_to_wav(sentence, other, rate_wpm=140)
            scores["espeak-ng -s 140 (reference point)"].append(dtw_mcd(wav_cepstra(other), ref))
            for speed, label in speeds.items():
                ours = os.path.join(folder, "ours.wav")
                speak_to_wav(build, sentence, ours, speed=speed)
                scores[label].append(dtw_mcd(wav_cepstra(ours), ref))
        for label, values in scores.items():
            v = np.array(values)
            good = v[~np.isnan(v)]
            out.append("closeness %s: mean MCD %.2f dB over %d sentences (%d beyond the 2x warp)" %
                       (label, float(np.mean(good)) if len(good) else float("nan"), len(good),
                        int(np.isnan(v).sum())))


# The texts of the table in docs/voice.md.
TABLE_TEXTS = ["Deseja quebra de linha no arquivo que vai ser criado", "o rato roeu a roupa do rei de roma",
               "Uma noite destas, vindo da cidade, encontrei no trem um rapaz aqui do bairro.",
               "programa gerador de páginas para quem não enxerga", "Digite o nome do arquivo", "eco ligado", "casa",
               "não", "sim"]


def durations(build, out):
    """Seconds of the WAV the device would get at speeds 1 to 5: the paragraph and the texts of the table
    in docs/voice.md, as a table in its form; every text of three words or more must fall strictly."""
    with tempfile.TemporaryDirectory() as folder:
        rows, failing = [], []
        for text in [paragraph()] + TABLE_TEXTS:
            seconds = []
            for speed in range(1, 6):
                path = os.path.join(folder, "p.wav")
                speak_to_wav(build, text, path, speed=speed)
                with wave.open(path, "rb") as w:
                    seconds.append(w.getnframes() / w.getframerate())
            falling = all(seconds[i] > seconds[i + 1] for i in range(4))
            if len(text.split()) >= 3 and not falling:
                failing.append(text)
            margin = min((seconds[i] - seconds[i + 1]) / seconds[i] for i in range(4))
            rows.append("| %s | %s | (least step %.1f%%)" % (text if text in TABLE_TEXTS else "(the paragraph)",
                                                            " | ".join("%.2f" % v for v in seconds), 100 * margin))
        out.append("durations at speeds 1..5, in seconds:\n" + "\n".join(rows))
        out.append("texts of three words or more not strictly falling: %s" % (", ".join(failing) if failing else "none"))


def best_of(runs, action):
    """Least CPU time (user + system) of the child processes one action runs: the launching
    script's own costs are not counted for either side."""
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        action()
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
    return max(min(times), 1e-4)


def speed(build, out):
    text = page()
    with tempfile.TemporaryDirectory() as folder:
        page_file = os.path.join(folder, "page.txt")
        with open(page_file, "w", encoding="utf-8") as f:
            f.write(text)
        theirs = best_of(5, lambda: subprocess.run(["espeak-ng", "-v", "pt-br", "-w", os.path.join(folder, "e.wav"),
                                                    "-f", page_file], check=True))
        ours = best_of(5, lambda: speak_to_wav(build, text, os.path.join(folder, "o.wav"), speed=2))
        x, rate = read_wav(os.path.join(folder, "o.wav"))
        out.append("speed, whole processes: verbia-tool speak --out, a page of %d characters (%.1f s of speech), "
                   "%.4f s of CPU; espeak-ng -w the same page %.4f s: %.1f times faster (target >= 20)" %
                   (len(text), len(x) / rate, ours, theirs, theirs / ours))
        program = os.environ.get("VERBIA_SYNTH_SPEED", os.path.join(build, "tools", "measure", "verbia-synth-speed"))
        if os.path.exists(program):
            env = dict(os.environ)
            env.setdefault("VERBIA_PREFIX", os.path.join(build, "stage"))
            lean = best_of(5, lambda: subprocess.run([program, page_file, "1"], env=env, check=True,
                                                     stdout=subprocess.DEVNULL))
            line = subprocess.run([program, page_file, "20"], env=env, check=True, stdout=subprocess.PIPE).stdout
            fields = dict(f.split("=", 1) for f in line.decode().split() if "=" in f)
            per_page = float(fields["cpu_per_page"])
            out.append("speed, verbia-synth-speed (the synthesiser alone): whole process %.4f s (%.1f times faster "
                       "than espeak-ng); in the process, after loading, %.4f s a page (%.1f times faster); loading "
                       "the speech data %.4f s" % (lean, theirs / lean, per_page, theirs / per_page,
                                                   float(fields["load_cpu"])))
            total = sum(int(fields[k]) for k in ("index_bytes", "synthesis_block_bytes", "rule_bytes",
                                                  "exception_bytes"))
            out.append("memory of the loaded speech data (speed 2): index %s bytes, synthesis block %s bytes, "
                       "%s rules in %s bytes, %s exceptions in %s bytes: %d bytes in all (the data file stays "
                       "on disk)" % (fields["index_bytes"], fields["synthesis_block_bytes"], fields["rules"],
                                     fields["rule_bytes"], fields["exceptions"], fields["exception_bytes"], total))


def spectrogram(build, out, docs):
    sentence = "Uma noite destas, vindo da cidade, encontrei no trem um rapaz aqui do bairro."
    with tempfile.TemporaryDirectory() as folder:
        ours, theirs = os.path.join(folder, "ours.wav"), os.path.join(folder, "espeak.wav")
        speak_to_wav(build, sentence, ours, speed=2)
        espeak_to_wav(sentence, theirs)
        target = os.path.join(docs, "voice-sonogram.png")
        # One picture, one channel each: sox draws the channels one above the other.
        subprocess.run(["sox", "-M", ours, theirs, "-n", "spectrogram", "-x", "1200", "-y", "257", "-t",
                        "speed 2: ours (channel 1, above), espeak-ng pt-br at 11025 Hz (channel 2, below)",
                        "-o", target], check=True)
    out.append("spectrogram: %s (ours above, espeak-ng below)" % target)
    # The phrases where the review heard the faults of the pieces: codas read as an [a] ("os" as "as",
    # "amor" as "amo-ar"), stops with two bursts ("trabalho"). Ours before (the build named by
    # VERBIA_TOOL_BEFORE and VERBIA_PREFIX_BEFORE, when given), ours now, and the source voice.
    for name, phrase in (("voice-sonogram-codas.png", "amor, senhor, mesmo, os livros"),
                         ("voice-sonogram-stops.png", "trabalho próximo")):
        with tempfile.TemporaryDirectory() as folder:
            channels, labels = [], []
            before = os.environ.get("VERBIA_TOOL_BEFORE")
            if before:
                path = os.path.join(folder, "before.wav")
                saved = dict(os.environ)
                os.environ["VERBIA_TOOL"] = before
                os.environ["VERBIA_PREFIX"] = os.environ.get("VERBIA_PREFIX_BEFORE", os.path.join(folder, "p"))
                try:
                    speak_to_wav(build, phrase, path, speed=2)
                finally:
                    os.environ.clear()
                    os.environ.update(saved)
                channels.append(path)
                labels.append("ours before")
            path = os.path.join(folder, "now.wav")
            speak_to_wav(build, phrase, path, speed=2)
            channels.append(path)
            labels.append("ours now")
            path = os.path.join(folder, "source.wav")
            espeak_to_wav(phrase, path)
            channels.append(path)
            labels.append("espeak-ng pt-br")
            target = os.path.join(docs, name)
            # sox draws its title in ASCII only
            title = unicodedata.normalize("NFD", phrase).encode("ascii", "ignore").decode()
            subprocess.run(["sox", "-M"] + channels + ["-n", "spectrogram", "-x", "1400", "-y", "200", "-t",
                            "\"%s\" at speed 2, top to bottom: %s" % (title, ", ".join(labels)), "-o", target],
                           check=True)
            out.append("spectrogram: %s (%s)" % (target, ", ".join(labels)))


def fnv(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def devicecheck(build, out):
    """speak --out against what the sim device is written when the same text is spoken to it."""
    text = paragraph()
    with tempfile.TemporaryDirectory() as folder:
        for speed in range(1, 6):
            wav, trace = os.path.join(folder, "d.wav"), os.path.join(folder, "trace.txt")
            speak_to_wav(build, text, wav, speed=speed)
            saved = dict(os.environ)
            os.environ["VERBIA_HOST"] = "sim"
            os.environ["VERBIA_SIM_TRACE"] = trace
            try:
                tool(build, ["speak", "--speed", str(speed), text])
            finally:
                os.environ.clear()
                os.environ.update(saved)
            writes = [l.split() for l in open(trace) if " wave-write " in l]
            with wave.open(wav, "rb") as w:
                rate, data = w.getframerate(), w.readframes(w.getnframes())
            at, same = 0, True
            for fields in writes:
                length, digest = int(fields[5]), int(fields[6][4:], 16)
                same = same and int(fields[2]) == rate and fnv(data[at:at + length]) == digest
                at += length
            same = same and at == len(data)
            out.append("device check, speed %d: %d blocks, %d bytes at %d Hz: %s" %
                       (speed, len(writes), at, rate, "the WAV holds exactly what the device got" if same
                        else "DIFFERENT from what the device got"))


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    build, commands = sys.argv[1], set(sys.argv[2:])
    if "all" in commands:
        commands |= {"coverage", "joins", "closeness", "loss", "pace", "durations", "speed", "devicecheck",
                     "spectrogram", "shortwords"}
    docs = os.path.join(HERE, "..", "..", "docs")
    out = []
    sentences = corpus_sentences(int(os.environ.get("SENTENCES", "100")))
    if "coverage" in commands:
        coverage(build, out)
    if "joins" in commands:
        joins(build, out, sentences)
    if "closeness" in commands:
        closeness(build, out, sentences)
    if "loss" in commands:
        concatenation_loss(build, out, sentences, [int(v) for v in os.environ.get("SPEEDS", "1 2 3").split()])
    if "pace" in commands:
        pace(build, out, sentences, [int(v) for v in os.environ.get("SPEEDS", "1 2 3 4 5").split()])
    if "shortwords" in commands:
        short_words(build, out)
    if "durations" in commands:
        durations(build, out)
    if "speed" in commands:
        speed(build, out)
    if "devicecheck" in commands:
        devicecheck(build, out)
    if "spectrogram" in commands:
        spectrogram(build, out, docs)
    print("\n".join(out))


if __name__ == "__main__":
    main()
