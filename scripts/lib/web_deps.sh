# shellcheck shell=bash
# The libraries the browser build links, compiled with emscripten from
# Debian's source packages. Sourced by scripts/web after common.sh.
#
# Each library is built once into its own folder of the cache,
#   ${XDG_CACHE_HOME:-~/.cache}/convoy/web-deps/<package>-<version>-r<recipe>/
# (include/, lib/, lib/pkgconfig/), keyed by the source package's version and
# by WEB_DEPS_RECIPE, raised whenever a recipe below changes its output. A
# folder counts only once its .done stamp is written, so an interrupted build
# starts that library again. Only what the game links is built: SDL2 (video,
# events, audio, game controllers), SDL2_mixer with WAV only, SDL2_ttf on
# FreeType without its optional codecs, Bullet's collision, dynamics and
# linear maths, SQLite's amalgamation, pugixml, libmd's MD5, tinygltf (header-only: its one
# header is taken from the source package, the game compiles it) and, for the unit tests that
# also run under Node, GoogleTest.

WEB_DEPS_RECIPE=1
WEB_DEPS_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/convoy/web-deps"
WEB_DEPS_OPT="${CONVOY_WEB_DEPS_OPT:--O2}"
WEB_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# The folders the game's build finds its libraries in (filled by web_deps_build).
WEB_DEPS_PREFIXES=()

# The apt source entry for Debian's source packages.
WEB_DEB_SRC=/etc/apt/sources.list.d/convoy-web-src.sources

# Makes sure apt can fetch source packages. As root it adds a deb-src entry
# for the distribution's main suite when there is none; otherwise it says
# what to add and fails.
web_ensure_deb_src() {
    if apt-get source --print-uris libsdl2 2>/dev/null | grep -q '\.dsc'; then
        return 0
    fi
    if [[ "$(id -u)" != 0 ]]; then
        warn "apt has no source packages (deb-src) configured; as root, create $WEB_DEB_SRC with:"
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >&2
        printf 'then run: sudo apt-get update\n' >&2
        return 1
    fi
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
    say "adding a deb-src entry for Debian $codename ($WEB_DEB_SRC)"
    cat >"$WEB_DEB_SRC" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt-get update </dev/null >/dev/null || { warn "apt-get update failed"; return 1; }
    apt-get source --print-uris libsdl2 2>/dev/null | grep -q '\.dsc'
}

# web_src_version PKG: the version apt-get source would fetch.
web_src_version() {
    apt-get source --print-uris "$1" 2>/dev/null \
        | sed -n "s/.* $1_\(.*\)\.dsc [0-9].*/\1/p" | head -n 1
}

# web_dep_dir PKG: the cache folder for PKG at its current source version.
web_dep_dir() {
    local version
    version="$(web_src_version "$1")"
    [[ -n "$version" ]] || die "apt does not know the source package $1"
    printf '%s/%s-%s-r%s\n' "$WEB_DEPS_ROOT" "$1" "${version//:/_}" "$WEB_DEPS_RECIPE"
}

# web_fetch PKG WORKDIR: unpacks the source package (with Debian's patches)
# into WORKDIR and prints the unpacked folder.
web_fetch() {
    local pkg="$1" work="$2"
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source "$pkg" </dev/null >"$work/fetch.log" 2>&1) \
        || { cat "$work/fetch.log" >&2; die "apt-get source $pkg failed"; }
    find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

web_emcc() { NODE_PATH=/usr/share/nodejs emcc "$@"; }

# web_compile OUT.a SRC... -- FLAGS...: compiles C or C++ sources into a
# static library, in parallel (through a small ninja file).
web_compile() {
    local out="$1"
    shift
    local -a srcs=()
    while (($#)) && [[ "$1" != -- ]]; do srcs+=("$1"); shift; done
    [[ "${1:-}" == -- ]] && shift
    local objdir="$out.objs" i=0 src objs=""
    mkdir -p "$objdir"
    {
        printf 'rule cc\n  command = emcc %s %s -c $in -o $out\n' "$WEB_DEPS_OPT" "$*"
        printf 'rule ar\n  command = rm -f $out && emar rcs $out $in\n'
        for src in "${srcs[@]}"; do
            printf 'build %s/%d.o: cc %s\n' "$objdir" "$i" "$src"
            objs+=" $objdir/$i.o"
            i=$((i + 1))
        done
        printf 'build %s: ar%s\n' "$out" "$objs"
    } >"$objdir/build.ninja"
    NODE_PATH=/usr/share/nodejs ninja -C "$objdir" -f build.ninja -j "$WEB_JOBS" </dev/null >"$objdir.log" 2>&1 \
        || { tail -n 40 "$objdir.log" >&2; die "compiling $out failed"; }
    rm -rf "$objdir" "$objdir.log"
}

# web_pc DIR NAME VERSION CFLAGS LIBS: writes DIR/lib/pkgconfig/NAME.pc.
web_pc() {
    mkdir -p "$1/lib/pkgconfig"
    cat >"$1/lib/pkgconfig/$2.pc" <<EOF
prefix=$1
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $2
Description: $2 for the browser build
Version: $3
Cflags: $4
Libs: $5
EOF
}

web_cmake_lib() {
    local src="$1" build="$2" prefix="$3"
    shift 3
    NODE_PATH=/usr/share/nodejs cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$WEB_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$WEB_DEPS_OPT -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$WEB_DEPS_OPT -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" </dev/null >"$build.configure.log" 2>&1 \
        || { tail -n 40 "$build.configure.log" >&2; return 1; }
    NODE_PATH=/usr/share/nodejs ninja -C "$build" -j "$WEB_JOBS" install </dev/null >"$build.build.log" 2>&1 \
        || { tail -n 40 "$build.build.log" >&2; return 1; }
}

web_build_libsdl2() {
    local src="$1" out="$2"
    web_cmake_lib "$src" "$src/build" "$out" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
        -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

web_build_freetype() {
    local src="$1" out="$2"
    web_cmake_lib "$src" "$src/build" "$out" \
        -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

web_build_libsdl2_mixer() {
    local src="$1" out="$2" sdl="$3"
    mkdir -p "$out/include/SDL2" "$out/lib"
    cp "$src/include/SDL_mixer.h" "$out/include/SDL2/"
    web_compile "$out/lib/libSDL2_mixer.a" "$src"/src/*.c "$src"/src/codecs/*.c -- \
        -DMUSIC_WAV -I"$src/include" -I"$src/src" -I"$src/src/codecs" -I"$sdl/include/SDL2"
    web_pc "$out" SDL2_mixer 2.6.2 "-I\${includedir}/SDL2" "-L\${libdir} -lSDL2_mixer"
}

web_build_libsdl2_ttf() {
    local src="$1" out="$2" sdl="$3" ft="$4"
    mkdir -p "$out/include/SDL2" "$out/lib"
    cp "$src/SDL_ttf.h" "$out/include/SDL2/"
    web_compile "$out/lib/libSDL2_ttf.a" "$src/SDL_ttf.c" -- \
        -I"$sdl/include/SDL2" -I"$ft/include/freetype2"
    web_pc "$out" SDL2_ttf 2.20.1 "-I\${includedir}/SDL2" "-L\${libdir} -lSDL2_ttf -L$ft/lib -lfreetype"
}

web_build_bullet() {
    local src="$1" out="$2" lib
    mkdir -p "$out/include/bullet" "$out/lib"
    (cd "$src/src" && find . \( -name '*.h' -o -name '*.hpp' \) -exec cp --parents {} "$out/include/bullet" \;) \
        || die "copying Bullet's headers failed"
    for lib in LinearMath BulletCollision BulletDynamics; do
        web_compile "$out/lib/lib$lib.a" "$src/src/bt${lib}All.cpp" -- -I"$src/src" -w
    done
    web_pc "$out" bullet 3.24 "-I\${includedir}/bullet" \
        "-L\${libdir} -lBulletDynamics -lBulletCollision -lLinearMath"
}

web_build_sqlite3() {
    local src="$1" out="$2"
    # The amalgamation is generated by the host's tools (tclsh), then
    # compiled for the browser.
    (cd "$src" && mkdir -p amalg && cd amalg && ../configure --disable-tcl >configure.log 2>&1 \
        && make -j "$WEB_JOBS" sqlite3.c >make.log 2>&1) \
        || { tail -n 30 "$src/amalg/make.log" "$src/amalg/configure.log" >&2; die "generating SQLite's amalgamation failed"; }
    mkdir -p "$out/include" "$out/lib"
    cp "$src/amalg/sqlite3.h" "$src/amalg/sqlite3ext.h" "$out/include/"
    # No WAL: its shared-memory index needs a real mmap, which the
    # browser's file system lacks; the store falls back to a rollback journal.
    web_compile "$out/lib/libsqlite3.a" "$src/amalg/sqlite3.c" -- \
        -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -w
    web_pc "$out" sqlite3 3 "-I\${includedir}" "-L\${libdir} -lsqlite3"
}

web_build_pugixml() {
    local src="$1" out="$2"
    mkdir -p "$out/include" "$out/lib"
    cp "$src/src/pugixml.hpp" "$src/src/pugiconfig.hpp" "$out/include/"
    web_compile "$out/lib/libpugixml.a" "$src/src/pugixml.cpp" --
    web_pc "$out" pugixml 1.13 "-I\${includedir}" "-L\${libdir} -lpugixml"
}

web_build_libmd() {
    local src="$1" out="$2"
    # config.h comes from the package's own configure, run for emscripten.
    (cd "$src" && NODE_PATH=/usr/share/nodejs emconfigure ./configure --host=wasm32 --disable-shared \
        >configure.log 2>&1) || { tail -n 30 "$src/configure.log" >&2; die "configuring libmd failed"; }
    mkdir -p "$out/include" "$out/lib"
    cp "$src/include/md5.h" "$out/include/"
    web_compile "$out/lib/libmd.a" "$src/src/md5.c" "$src/src/md5hl.c" -- -I"$src" -I"$src/include"
    web_pc "$out" libmd 1.0.4 "-I\${includedir}" "-L\${libdir} -lmd"
}

web_build_googletest() {
    local src="$1" out="$2"
    mkdir -p "$out/include" "$out/lib"
    cp -r "$src/googletest/include/gtest" "$src/googlemock/include/gmock" "$out/include/"
    web_compile "$out/lib/libgtest.a" "$src/googletest/src/gtest-all.cc" -- \
        -I"$src/googletest/include" -I"$src/googletest" -fexceptions
    web_compile "$out/lib/libgtest_main.a" "$src/googletest/src/gtest_main.cc" -- \
        -I"$src/googletest/include" -fexceptions
    web_compile "$out/lib/libgmock.a" "$src/googlemock/src/gmock-all.cc" -- \
        -I"$src/googletest/include" -I"$src/googlemock/include" -I"$src/googlemock" -fexceptions
}

web_build_tinygltf() {
    local src="$1" out="$2"
    mkdir -p "$out/include"
    cp "$src/tiny_gltf.h" "$out/include/" || die "tinygltf's source package has no tiny_gltf.h"
}

# web_dep PKG [DEP_DIRS...]: builds PKG into its cache folder unless it is
# there, and adds the folder to WEB_DEPS_PREFIXES.
web_dep() {
    local pkg="$1"
    shift
    local out
    out="$(web_dep_dir "$pkg")"
    if [[ ! -f "$out/.done" ]]; then
        say "building $pkg for the browser into $out"
        local work="$WEB_DEPS_ROOT/.work/$pkg" src started=$SECONDS
        src="$(web_fetch "$pkg" "$work")"
        rm -rf "$out"
        mkdir -p "$out"
        "web_build_${pkg//-/_}" "$src" "$out" "$@" || die "building $pkg for the browser failed"
        touch "$out/.done"
        rm -rf "$work"
        say "$pkg built in $((SECONDS - started)) s"
    fi
    WEB_DEPS_PREFIXES+=("$out")
    printf -v "WEB_DEP_${pkg//-/_}" '%s' "$out"
}

# Builds (or finds) every library the game links.
web_deps_build() {
    mkdir -p "$WEB_DEPS_ROOT"
    web_ensure_deb_src || die "cannot fetch Debian's source packages"
    WEB_DEPS_PREFIXES=()
    web_dep libsdl2
    web_dep freetype
    web_dep libsdl2-mixer "$WEB_DEP_libsdl2"
    web_dep libsdl2-ttf "$WEB_DEP_libsdl2" "$WEB_DEP_freetype"
    web_dep bullet
    web_dep sqlite3
    web_dep pugixml
    web_dep libmd
    web_dep googletest
    web_dep tinygltf
}

# The packages the browser build needs beyond packages.txt.
web_packages() {
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$CONVOY_LIB/web-packages.txt" | grep -v '^$'
}

# web_ensure_packages [install|check-only]: as convoy_ensure_packages, for
# the browser build's packages (as root it installs them with apt-get).
web_ensure_packages() {
    local mode="${1:-install}" pkg status
    local -a missing=()
    command -v dpkg-query >/dev/null 2>&1 || return 0
    while read -r pkg; do
        # Node's own packages (nodejs from its vendor) carry npm and node.
        [[ "$pkg" == npm || "$pkg" == nodejs ]] && command -v "${pkg/nodejs/node}" >/dev/null && continue
        status="$(dpkg-query -W -f='${db:Status-Status}\n' "$pkg" 2>/dev/null | head -n 1 || true)"
        [[ "$status" == installed ]] || missing+=("$pkg")
    done < <(web_packages)
    ((${#missing[@]} == 0)) && return 0
    if [[ "$mode" == check-only ]]; then
        warn "missing packages for the browser build (not installing them): ${missing[*]}"
        return 0
    fi
    if [[ "$(id -u)" != 0 ]]; then
        printf 'sudo apt-get install -y --no-install-recommends %s\n' "${missing[*]}"
        exit 1
    fi
    say "installing missing packages for the browser build: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" </dev/null \
        || { apt-get update </dev/null && DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends "${missing[@]}" </dev/null; } \
        || die "apt-get install failed for: ${missing[*]}"
}

# The header-only libraries come from the host's packages (nlohmann-json3-dev,
# libstb-dev): copied into a folder of their own, so the cross build sees
# them and nothing else of /usr/include.
web_host_headers() {
    local key out
    key="$(dpkg-query -W -f='${Version}-' nlohmann-json3-dev libstb-dev 2>/dev/null | tr -c 'A-Za-z0-9.+~-' _)"
    out="$WEB_DEPS_ROOT/host-headers-$key-r$WEB_DEPS_RECIPE"
    if [[ ! -f "$out/.done" ]]; then
        rm -rf "$out"
        mkdir -p "$out/include" "$out/share/cmake"
        cp -r /usr/include/nlohmann "$out/include/" || die "nlohmann-json3-dev is not installed"
        cp -r /usr/include/stb "$out/include/" || die "libstb-dev is not installed"
        cp -r /usr/share/cmake/nlohmann_json "$out/share/cmake/" || die "nlohmann-json3-dev has no CMake files"
        touch "$out/.done"
    fi
    WEB_DEPS_PREFIXES+=("$out")
}

# web_build_game BUILD_DIR: configures (once) and builds the browser game and
# the Node runner into BUILD_DIR.
web_build_game() {
    local build="$1"
    web_host_headers
    local roots pcpath
    roots="$(IFS=';'; echo "${WEB_DEPS_PREFIXES[*]}")"
    pcpath="$(printf '%s/lib/pkgconfig:' "${WEB_DEPS_PREFIXES[@]}")"
    export PKG_CONFIG_LIBDIR="${pcpath%:}"
    export PKG_CONFIG_PATH=
    if [[ ! -f "$build/build.ninja" || "$(cat "$build/.web-deps" 2>/dev/null)" != "$roots" ]]; then
        say "configuring the browser build in $build"
        rm -f "$build/CMakeCache.txt"
        cmake -S "$CONVOY_ROOT" -B "$build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$WEB_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
            -DCMAKE_PROJECT_INCLUDE="$CONVOY_ROOT/cmake/web/browser.cmake" \
            -DCMAKE_FIND_ROOT_PATH="$roots" \
            -DCONVOY_TESTS=OFF -DCONVOY_BENCH=OFF -DCONVOY_FUZZ=OFF -DCONVOY_WINDOW=ON \
            -DCONVOY_WERROR="${CONVOY_WEB_WERROR:-OFF}" </dev/null || die "configuring the browser build failed"
        printf '%s\n' "$roots" >"$build/.web-deps"
    fi
    say "building the browser game in $build"
    ninja -C "$build" -j "$WEB_JOBS" convoy convoy_web_app convoy_headless convoy_web_unit_text \
        convoy_web_unit_services </dev/null || die "building the browser game failed"
    # The Node runner takes the desktop game's command line. Under Node the
    # program is node itself, so it cannot find its data beside it: unless
    # told otherwise it plays the source tree's assets, like a desktop build.
    cat >"$build/convoy-headless" <<WRAP
#!/bin/sh
# The headless runner built for Node: convoy-headless --headless --script FILE ...
: "\${CONVOY_ASSETS:=$CONVOY_ROOT/assets}"
export CONVOY_ASSETS
exec node --stack-size=4000 "\$(dirname "\$0")/convoy-headless.js" "\$@"
WRAP
    chmod +x "$build/convoy-headless"
}
