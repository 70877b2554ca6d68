#!/usr/bin/env bash
# Builds the site into build/web/site: index.html, manuscript.js and
# manuscript.wasm (./setup.sh web installs what this needs, then runs it).
# The libraries come from Debian's source packages, fetched once into
# build/web/libraries; after that the build needs no network.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/web
site=$build/site
prefix=$build/libraries/prefix
export MSF_JOBS=${MSF_JOBS:-6}
# The filter's build date is the last commit's, as in the packaging checks:
# the same tree gives the same site.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
# Emscripten's tools run under the node on PATH and need Debian's acorn;
# programs the builds run (size checks) load their WebAssembly from a file,
# which a node with fetch would take for a URL.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"

web/libraries.sh "$build/libraries"

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
emcmake cmake -S . -B "$build/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_CXX_FLAGS=-fexceptions \
  -DBUILD_TESTING=OFF -DMSF_SITE_DIR="$site"
cmake --build "$build/cmake" -j "$MSF_JOBS"

# The site is these three files and nothing else.
extra=$(cd "$site" && find . -mindepth 1 ! -name index.html ! -name manuscript.js ! -name manuscript.wasm)
if [ -n "$extra" ]; then
  echo "build/web/site holds more than its three files: $extra" >&2
  exit 1
fi
echo "Built the site in build/web/site: $(cd "$site" && du -ch index.html manuscript.js manuscript.wasm | tail -n 1 | cut -f1) in all"
