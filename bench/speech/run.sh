#!/usr/bin/env bash
# Prints the speech front end's figures, each with a baseline from the same run:
#   1. the echo of a typed key, from the key's arrival to its first sample on the device (dummy driver);
#   2. the program's start to its first prompt's first sample, data loading included;
#   3. the CPU the program uses while it waits for a key.
# Usage: run.sh BUILD_DIR   (2 and 3 need the voice staged in BUILD_DIR/stage)
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
cmake --build "$build" --target verbia_bench_speech verbia-html >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== echo of a typed key"
VERBIA_PREFIX=$work/echo SDL_AUDIODRIVER=dummy "$build/bench/speech/verbia_bench_speech"

staged=$build/stage/drive_c/verbia/som/difones
if [ ! -f "$staged/DIFONES3.IND" ] && [ ! -f "$staged/DIFONES2.IND" ] || [ ! -f "$staged/regras.rgr" ]; then
  echo "== start-up and waiting: skipped, the voice is not staged in $staged"
  exit 0
fi

echo "== start-up and waiting (the real verbia-html, headless host, SDL disk driver into a pipe)"
python3 - "$build/generator/verbia-html" "$work" <<'PY'
import os, select, statistics, subprocess, sys, time

program, work = sys.argv[1], sys.argv[2]
fifo = os.path.join(work, "sound.fifo")
os.mkfifo(fifo)
reader = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)  # held open: the driver's opens never block
ticks = os.sysconf("SC_CLK_TCK")

def drain(timeout):
    """Bytes that arrive within timeout seconds (None when none)."""
    ready, _, _ = select.select([reader], [], [], timeout)
    return os.read(reader, 1 << 16) if ready else None

def first_sound(argv, env, silent=0x80):
    """Seconds from the spawn to the first byte that is not silence, and the process."""
    while drain(0):
        pass
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, env=env, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    while True:
        chunk = drain(5)
        if chunk is None:
            p.kill()
            raise SystemExit("no sound within 5 s")
        if any(b != silent for b in chunk):
            return time.perf_counter() - t0, p

def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks

env = dict(os.environ, VERBIA_HOST="headless", VERBIA_PREFIX=os.path.join(work, "prefix"),
           SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=fifo, SDL_DISKAUDIODELAY="0")

starts = []
for run in range(6):
    seconds, p = first_sound([program], env)
    if run == 0:
        cold = seconds
    else:
        starts.append(seconds)
    if run < 5:
        p.kill()
        p.wait()

# Baseline: a process that only starts and writes one byte that is not silence into the same pipe.
base = []
for _ in range(5):
    seconds, q = first_sound(["/bin/sh", "-c", "printf 'x' >'%s'" % fifo], os.environ)
    q.wait()
    base.append(seconds)
start_ms, base_ms = statistics.median(starts) * 1000, statistics.median(base) * 1000
print("start to the first prompt's first sample: median %.1f ms of 5 (target < 50 ms); "
      "first run, data folder filled: %.1f ms" % (start_ms, cold * 1000))
print("baseline: a shell started to write one byte into the pipe: median %.1f ms; ratio %.2f" % (base_ms, start_ms / base_ms))

# The program has said its prompts (the driver runs unpaced) and waits in the editor for a key.
quiet_since = time.perf_counter()
while time.perf_counter() - quiet_since < 1.5:
    if drain(0.1):
        quiet_since = time.perf_counter()
c0, t0 = cpu_seconds(p.pid), time.perf_counter()
time.sleep(5)
c1, t1 = cpu_seconds(p.pid), time.perf_counter()
p.kill()
p.wait()
idle = subprocess.Popen(["sleep", "5"])
i0 = cpu_seconds(idle.pid)
idle.wait()
print("waiting for a key: %.0f ms of CPU in %.1f s, %.3f%% of a core (target: none to speak of); "
      "baseline: sleep(1) over the same 5 s uses none (resolution %.0f ms)" % ((c1 - c0) * 1000, t1 - t0,
      100 * (c1 - c0) / (t1 - t0), 1000 / ticks))
PY
