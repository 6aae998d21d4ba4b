#!/usr/bin/env bash
# One command for everything on a fresh Debian 12 machine:
#   ./dev.sh run [OPTION]   install what is needed, build, and start the HTML generator (--help, --version)
#   ./dev.sh test           install what is needed, build, and run every test (normal and sanitizer builds)
#   ./dev.sh build          install and build only
#   ./dev.sh package        build the Debian package verbia_VERSION_amd64.deb here, and check it with lintian
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

packages=(build-essential cmake ninja-build clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libespeak-ng-dev espeak-ng
          sox tmux xvfb xterm x11-utils xdotool imagemagick xclip wbrazilian hunspell-pt-br perl python3 chromium
          desktop-file-utils appstream)
# What building the Debian package needs besides (its Build-Depends are in debian/control).
package_tools=(debhelper dpkg-dev fakeroot lintian)

install_packages() {  # install_packages [PACKAGE...]: the list above and these
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

jobs=${VERBIA_JOBS:-$(nproc)}

# Where we develop, a warning is an error (a packager's build leaves VERBIA_WERROR off).
build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja -DVERBIA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build_target() {  # build_target DIR TARGET [cmake options...]
  local dir=$1 target=$2; shift 2
  cmake -S "$top" -B "$dir" -G Ninja -DVERBIA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
  build)
    install_packages
    build build
    ;;
  test)
    install_packages
    build build
    (cd build && ctest --output-on-failure -j "$jobs")
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DVERBIA_SANITIZE=ON -DVERBIA_VOICE=OFF \
          -DVERBIA_VOICE_DATA_DIR="$top/build/data/voice"
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
    if [ -x "$top/fuzz/run.sh" ]; then
      build_target build-fuzz verbia_fuzz_targets -DCMAKE_BUILD_TYPE=Debug -DVERBIA_FUZZ=ON -DVERBIA_VOICE=OFF \
            -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
      "$top/fuzz/run.sh" "$top/build-fuzz"
    fi
    ;;
  run)
    install_packages
    build build
    exec "$top/build/generator/verbia-html" "$@"
    ;;
  package)
    install_packages "${package_tools[@]}"
    # Built the Debian way in a copy of the tree (dpkg-buildpackage writes beside the source), so the
    # work tree and its build folders stay as they are; the package lands here.
    version=$(dpkg-parsechangelog -l debian/changelog -S Version)
    out=$top/build-package
    rm -rf "$out"
    mkdir -p "$out/verbia-$version"
    tar -C "$top" --exclude=./.git --exclude='./build' --exclude='./build-*' --exclude='./verbia_*' -cf - . |
      tar -C "$out/verbia-$version" -xf -
    (cd "$out/verbia-$version" && dpkg-buildpackage -us -uc -b -j"$jobs")
    deb=verbia_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
    cp "$out/$deb" "$top/$deb"
    # lintian's errors fail the build; its warnings are shown.
    lintian --fail-on error "$top/$deb"
    echo "$top/$deb"
    ;;
  *)
    echo "usage: $0 run|test|build|package" >&2
    exit 2
    ;;
esac
