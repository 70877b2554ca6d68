#!/usr/bin/env bash
# Sets the project up on a Debian machine and runs it.
#   ./setup.sh sample   install what is missing, build, run manuscript-convert on a bundled sample
#   ./setup.sh test     install what is missing, build, run every test
#   ./setup.sh deb [CMAKE-OPTION...]
#                       install what is missing, build with Debian's build flags,
#                       run the suite (unless DEB_BUILD_OPTIONS holds nocheck),
#                       make the Debian packages in build/deb/ and check them
#                       with lintian where it is installed
#   ./setup.sh web      install what is missing, build the browser page into build/web/site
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
  clang libclang-rt-14-dev valgrind groff-base strace zlib1g-dev time
  fonts-liberation2
)
# What the browser build adds: Emscripten (with Debian's acorn for its
# tools), Boost's headers for librevenge, and dpkg-dev to unpack the
# libraries' Debian source packages.
web_packages=(emscripten node-acorn libboost-dev dpkg-dev)
# What the Debian packages add: the package tools, and LibreOffice's Python
# bridge, without which the LibreOffice extension is not built.
deb_packages=(
  dpkg-dev file
  libreoffice-writer-nogui python3-uno libreoffice-script-provider-python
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
  web)
    install_missing "${packages[@]}" "${web_packages[@]}"
    web/build.sh
    ;;
  deb)
    shift
    check=ON
    [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] && check=OFF
    if [ "$check" = ON ]; then
      install_missing "${packages[@]}" "${deb_packages[@]}" "${test_packages[@]}"
    else
      install_missing "${packages[@]}" "${deb_packages[@]}"
    fi
    # As Debian builds a package: dpkg-buildflags' flags, with CPPFLAGS
    # folded into CFLAGS and CXXFLAGS (CMake reads no CPPFLAGS), from a fresh
    # cache so that they hold; then the suite, as dh_auto_test runs it.
    (
      eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
      export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
      cmake --preset deb --fresh -DBUILD_TESTING="$check" "$@"
    )
    cmake --build --preset deb
    if [ "$check" = ON ]; then
      ctest --preset deb --no-tests=error -j "$(nproc)"
    fi
    rm -f build/deb/*.deb
    (cd build/deb && cpack -G DEB)
    if command -v lintian >/dev/null 2>&1; then
      lintian --fail-on error,warning build/deb/*.deb
    fi
    echo "The packages:"
    ls -1 build/deb/*.deb
    ;;
  *)
    echo "usage: $0 sample|test|deb|web" >&2
    exit 2
    ;;
esac
