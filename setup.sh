#!/usr/bin/env bash
# Sets the project up on a Debian machine and runs it.
#   ./setup.sh sample   install what is missing, build, run manuscript-convert on a bundled sample
#   ./setup.sh test     install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

# The library, the converter and their libraries: all that `sample` needs.
packages=(
  build-essential cmake ninja-build pkg-config
  librevenge-dev libodfgen-dev libzip-dev
)
# What the suite, the benchmarks and the CI checks add.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
  clang libclang-rt-14-dev valgrind groff-base strace
)
# The preset to build with: CI sets MSF_PRESET=ci (warnings as errors).
preset=${MSF_PRESET:-default}

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build ON|OFF: with or without the test suite.
build() {
  cmake --preset "$preset" -DBUILD_TESTING="$1"
  cmake --build --preset "$preset"
}

case "${1:-}" in
  sample)
    install_missing "${packages[@]}"
    build OFF
    # The main job: a bundled sample to ODT and HTML, and its text.
    convert=build/$preset/host/manuscript-convert
    mkdir -p out
    "$convert" --to odt -o out/letter.odt --force samples/letter.msc
    "$convert" --to html -o out/letter.html --force samples/letter.msc
    echo "Wrote out/letter.odt and out/letter.html; the text:"
    "$convert" --to text samples/letter.msc
    ;;
  test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    build ON
    ctest --preset "$preset" --no-tests=error -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 sample|test" >&2
    exit 2
    ;;
esac
