# The page in a real browser: the real program on the sim host converts a novel with a paragraph on
# each line (lines ended by LF and by CR LF, in Windows Latin-1, with <br>), headless Chromium opens
# what it wrote inside a page that declares windows-1252, and the text the browser shows is the text
# that went in, letter for letter. Chromium is found on PATH (chromium, chromium-browser) or named by
# VERBIA_CHROMIUM; without it the test says so and passes.
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
program=$build/generator/verbia-html

chromium=${VERBIA_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
  echo "skipped: chromium not installed (dev.sh installs it; VERBIA_CHROMIUM names another)"
  exit 0
fi
novel=$source_dir/../shared/data/corpus/machado_domCasmurro.txt
[ -f "$novel" ] || novel=/work/shared/data/corpus/machado_domCasmurro.txt
if [ ! -f "$novel" ]; then
  echo "skipped: no corpus text at $novel"
  exit 0
fi
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

work=$(mktemp -d /tmp/verbia-browser-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

python3 "$here/browser_page.py" text "$novel" "$work/texto.txt" || fail "cannot make the text"
printf 'type saida.htm\nkey Enter\ntype texto.txt\nkey Enter\ntype s\n' >"$work/keys.txt"
(cd "$work" && VERBIA_HOST=sim VERBIA_PREFIX="$work/prefix" VERBIA_SIM_KEYS="$work/keys.txt" \
   "$program" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt")
rc=$?
[ "$rc" = 0 ] || fail "exit code $rc: $(cat "$work/stderr.txt")"
python3 "$here/browser_page.py" page "$work/saida.htm" "$work/page.html" || fail "cannot make the page"

# Chromium's own connections are refused on a closed network and only slow it down: they are turned
# off. Its sandbox cannot run as root, and only there is it turned off.
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile")
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
timeout 60 "$chromium" "${flags[@]}" --dump-dom "file://$work/page.html" >"$work/dom.html" 2>"$work/chromium.err"
rc=$?
[ "$rc" = 0 ] || fail "chromium ended with $rc: $(tail -5 "$work/chromium.err")"
python3 "$here/browser_page.py" compare "$work/dom.html" "$work/texto.txt" || fail "the page shows another text"
echo "ok"
