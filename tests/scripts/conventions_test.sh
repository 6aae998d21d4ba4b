# What users expect of a Linux program: --help and --version on standard output with exit 0, in
# Portuguese when the locale is, English otherwise; an unknown option one line on standard error and
# exit 2, before anything else happens (no data folder made); the version the Debian changelog's;
# the manual pages without warnings, the desktop entry and the AppStream metadata valid (each check
# skipped when its tool is not installed).
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
program=$build/generator/verbia-html
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
work=$(mktemp -d /tmp/verbia-conventions-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VERBIA_PREFIX=$work/prefix

# locale  arguments  exit  first line of standard output  standard error
while IFS='|' read -r locale args code first errors; do
  env -u LC_ALL -u LC_MESSAGES LANG="$locale" "$program" $args >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  [ "$rc" = "$code" ] || fail "LANG=$locale verbia-html $args: exit code $rc, not $code"
  [ "$(head -1 "$work/out")" = "$first" ] || fail "LANG=$locale verbia-html $args: first line $(head -1 "$work/out")"
  [ "$(cat "$work/err")" = "$errors" ] || fail "LANG=$locale verbia-html $args: standard error $(cat "$work/err")"
done <<'CASES'
C|--help|0|Usage: verbia-html [OPTION]|
en_US.UTF-8|--help|0|Usage: verbia-html [OPTION]|
pt_BR.UTF-8|--help|0|Uso: verbia-html [OPÇÃO]|
pt_PT.UTF-8|--help extra|0|Uso: verbia-html [OPÇÃO]|
C|--bogus|2||verbia-html: unknown option: --bogus (verbia-html --help lists the options)
pt_BR.UTF-8|-x --help|2||verbia-html: opção desconhecida: -x (verbia-html --help mostra as opções)
CASES
[ -e "$work/prefix" ] && fail "an option made the data folder"
LC_ALL=pt_BR.UTF-8 LANG=C "$program" --help | head -1 | grep -q '^Uso:' || fail "LC_ALL does not come first"

version=$(sed -n '1s/^verbia (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
[ "$("$program" --version)" = "verbia-html (Verbia) $version" ] ||
  fail "version $("$program" --version), the Debian changelog's $version"
tool=$build/tools/verbia-tool/verbia-tool
if [ -x "$tool" ]; then
  [ "$("$tool" --version)" = "verbia-tool (Verbia) $version" ] || fail "verbia-tool --version: $("$tool" --version)"
  "$tool" --help | grep -q '^usage: verbia-tool COMMAND' || fail "verbia-tool --help"
fi

if command -v man >/dev/null; then
  for page in "$source_dir"/docs/man/*.1 "$source_dir"/docs/man/pt_BR/*.1; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$work/man" >/dev/null
    [ -s "$work/man" ] && fail "$page: $(cat "$work/man")"
  done
else
  echo "man not installed: the manual pages were not checked"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$source_dir/desktop/verbia-html.desktop" || fail "the desktop entry is not valid"
else
  echo "desktop-file-validate not installed: the desktop entry was not checked"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$source_dir"/desktop/*.metainfo.xml >"$work/as" 2>&1 ||
    fail "the AppStream metadata is not valid: $(cat "$work/as")"
else
  echo "appstreamcli not installed: the AppStream metadata was not checked"
fi
echo "ok"
