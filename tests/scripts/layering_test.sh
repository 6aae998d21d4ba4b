# The layers hold: no subsystem includes a host, SDL or a POSIX header (they reach the system through
# the platform layer), the platform layer includes neither a subsystem nor a host (it reaches the host
# through its table of functions), and a host includes no subsystem. Reads the sources only.
set -u
source_dir=$(cd "$2" && pwd)
cd "$source_dir" || exit 1
subsystems="generator speech translator synth sound numbers console common"
# The program's own entry, outside the generator library, as FILE:HEADER: main.cpp brings up the chosen
# host, and options.cpp answers --help and --version before any host exists, in the terminal's
# character set.
allowed="generator/main.cpp:hosts/hosts.h generator/options.cpp:iconv.h generator/options.cpp:langinfo.h"
posix='unistd|fcntl|dirent|pthread|termios|poll|dlfcn|pwd|grp|glob|fnmatch|libgen|sched|semaphore|spawn|strings|syslog|utime|netdb|iconv|langinfo|wordexp|regex|aio|mqueue|ftw|(sys|arpa|netinet|net)/[a-z_]+'
subsystem_paths=$(echo "$subsystems" | tr ' ' '|')
failures=0

# check FOLDERS REGEX WHY: every include line of the sources in FOLDERS that matches REGEX is a failure.
check() {
  local folders=$1 regex=$2 why=$3 file line text header
  while IFS=: read -r file line text; do
    header=$(echo "$text" | sed -E 's/^[^<"]*[<"]([^>"]*).*/\1/')
    case " $allowed " in *" $file:$header "*) continue ;; esac
    echo "FAIL: $file:$line: $text: $why"
    failures=$((failures + 1))
  done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($regex)" \
             $(find $folders -name '*.cpp' -o -name '*.h' | sort) /dev/null)
}

check "$subsystems" "hosts/" "a subsystem never includes a host: it uses the platform layer"
check "$subsystems" "SDL" "a subsystem never includes SDL: only the hosts use it"
check "$subsystems" "($posix)\.h>" "a subsystem never includes a POSIX header: the platform layer wraps the system"
check platform "($subsystem_paths|hosts)/" "the platform layer knows no subsystem and reaches the host only through its table"
check hosts "($subsystem_paths)/" "a host knows nothing of the subsystems"

[ "$failures" -eq 0 ] || { echo "includes that break the layers: $failures"; exit 1; }
echo "ok"
