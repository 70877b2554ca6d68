#!/usr/bin/env bash
# Sets the project up on a Debian machine and runs it.
#   ./setup.sh sample   install what is missing, build, run manuscript-convert on a bundled sample
#   ./setup.sh test     install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind
  librevenge-dev libodfgen-dev libzip-dev libxml2-dev
)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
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

build() {
  cmake --preset default
  cmake --build --preset default
}

case "${1:-}" in
  sample)
    install_missing
    build
    # The main job: a bundled sample to ODT and HTML, and its text.
    mkdir -p out
    build/default/host/manuscript-convert --to odt -o out/letter.odt --force samples/letter.msc
    build/default/host/manuscript-convert --to html -o out/letter.html --force samples/letter.msc
    echo "Wrote out/letter.odt and out/letter.html; the text:"
    build/default/host/manuscript-convert --to text samples/letter.msc
    ;;
  test)
    install_missing
    build
    ctest --preset default --no-tests=error -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 sample|test" >&2
    exit 2
    ;;
esac
