#!/usr/bin/env bash
# Builds the libraries the converter links, for WebAssembly, from Debian's
# source packages: the very versions the native program links.
#   web/libraries.sh BUILD_DIR
# Leaves static libraries and pkg-config files in BUILD_DIR/prefix. Each
# library is built once: a second run finds its stamp and does nothing, and
# once the sources are fetched the build needs no network.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(realpath -m "$1")
prefix=$build_dir/prefix
sources=$build_dir/sources
mkdir -p "$prefix" "$sources" "$build_dir/build"

# Source package, then the package whose installed version is the one to take.
libraries=(zlib:zlib1g-dev libzip:libzip-dev librevenge:librevenge-dev libodfgen:libodfgen-dev)
# One set of flags for every library and the site: exceptions are caught as
# in the native build.
export CFLAGS="-O2 -fexceptions" CXXFLAGS="-O2 -fexceptions" LDFLAGS="-fexceptions"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig
jobs=${MSF_JOBS:-6}
# Emscripten's tools run under the node on PATH and need Debian's acorn.
# Programs the builds compile and run (size checks) load their WebAssembly
# from a file, which a node with fetch would try as a URL.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"

# The Debian archives this machine installs from, for a suite: their
# deb-src twins go into a sources list of our own, so the system's apt
# configuration stays as it is.
debian_mirror() { # debian_mirror SUITE DEFAULT
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk -v suite="$1" 'BEGIN{RS=""} /Types:[^\n]*deb/ {
           n = split($0, words); ours = 0; uri = ""
           for (i = 1; i <= n; i++) {
             if (words[i] == "URIs:") uri = words[i+1]
             if (words[i] == suite) ours = 1
           }
           if (ours && uri != "") { print uri; exit } }')
  if [ -z "$uri" ]; then
    uri=$(grep -hs -E '^deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      sed -E 's/\[[^]]*\]//' | awk -v suite="$1" '$3 == suite {print $2; exit}')
  fi
  echo "${uri:-$2}"
}

apt_private=(-o Dir::Etc::SourceList="$sources/sources.list"
  -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$sources/lists"
  -o Dir::Cache="$sources/cache")

# Fetches a source package into $sources/download: the version of the
# installed package when the archive has it, else the archive's newest.
# apt checks the files against the archive's signed index.
download() { # download SOURCE_PACKAGE VERSION
  (cd "$sources/download" && apt-get "${apt_private[@]}" source --download-only -q "$1${2:+=$2}")
}

fetch() { # fetch SOURCE_PACKAGE INSTALLED_PACKAGE: unpacks into $sources/SOURCE
  local name=$1 installed=$2 version dsc
  [ -f "$sources/$name.unpacked" ] && return 0
  if [ ! -f "$sources/lists.stamp" ]; then
    mkdir -p "$sources/lists/partial" "$sources/cache/archives/partial" "$sources/download"
    {
      echo "deb-src $(debian_mirror bookworm http://deb.debian.org/debian) bookworm bookworm-updates main"
      echo "deb-src $(debian_mirror bookworm-security http://deb.debian.org/debian-security) bookworm-security main"
    } >"$sources/sources.list"
    apt-get "${apt_private[@]}" update -q
    touch "$sources/lists.stamp"
  fi
  version=$(dpkg-query -W -f='${source:Version}' "$installed" 2>/dev/null || true)
  if ! download "$name" "$version"; then
    echo "web/libraries.sh: no $name $version in the archive; taking its newest" >&2
    version=
    download "$name" ""
  fi
  if [ -n "$version" ]; then
    dsc=$sources/download/${name}_${version#*:}.dsc
  else
    dsc=$(ls -v "$sources/download/${name}_"*.dsc | tail -n 1)
  fi
  rm -rf "${sources:?}/$name"
  # With Debian's own patches applied, as the native library has them.
  dpkg-source --no-check -x "$dsc" "$sources/$name" >/dev/null
  touch "$sources/$name.unpacked"
}

built() { [ -f "$build_dir/$1.built" ]; }

build_zlib() {
  local b=$build_dir/build/zlib
  rm -rf "$b" && cp -r "$sources/zlib" "$b"
  (cd "$b" && emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install)
}

build_libzip() {
  local b=$build_dir/build/libzip
  rm -rf "$b"
  # Emscripten's own emulator line passes node a flag newer nodes refuse.
  emcmake cmake -S "$sources/libzip" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  cmake --build "$b" -j "$jobs"
  cmake --install "$b"
}

build_autotools() { # build_autotools NAME CONFIGURE_OPTIONS...
  local name=$1 b=$build_dir/build/$1
  shift
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && emconfigure "$sources/$name/configure" --prefix="$prefix" \
    --disable-shared --enable-static --disable-werror "$@" &&
    emmake make -j "$jobs" && emmake make install)
}

for entry in "${libraries[@]}"; do
  fetch "${entry%%:*}" "${entry#*:}"
done

for entry in "${libraries[@]}"; do
  name=${entry%%:*}
  built "$name" && continue
  echo "Building $name for WebAssembly"
  case "$name" in
    zlib) build_zlib ;;
    libzip) build_libzip ;;
    librevenge)
      # Boost's headers (libboost-dev) alone, not the rest of /usr/include.
      mkdir -p "$build_dir/boost"
      ln -sfn /usr/include/boost "$build_dir/boost/boost"
      CPPFLAGS="-isystem $build_dir/boost" build_autotools librevenge --disable-tests --without-docs \
        --disable-debug --enable-generators ;;
    libodfgen)
      # libxml2 serves only embedded equations, which the converter never
      # writes: the generator is built without it.
      if [ ! -f "$sources/libodfgen.without-libxml" ]; then
        patch -d "$sources/libodfgen" -p1 -s <"$here/libodfgen-without-libxml.patch"
        touch "$sources/libodfgen.without-libxml"
      fi
      XML_CFLAGS=" " XML_LIBS=" " build_autotools libodfgen --without-docs --disable-debug ;;
  esac
  touch "$build_dir/$name.built"
done
