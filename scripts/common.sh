# Shared by run.sh and test.sh: installs what the build needs and builds.
# Sourced, not run.

# What building and running the programs needs (./run.sh).
BESEDKA_RUN_PACKAGES=(
  build-essential cmake ninja-build qt6-base-dev libgl-dev libedit-dev fonts-dejavu-core
  librsvg2-bin qt6-translations-l10n gettext nlohmann-json3-dev libcpp-httplib-dev
)
# What the tests need besides (./test.sh): the sanitizer and fuzzing
# compiler, the test and benchmark libraries, a display server for the
# window, and the tools that make and check the Debian package and its
# desktop metadata, the locale data for the tests of messages in Russian,
# and a D-Bus session with the AT-SPI bus and client that hear the window as
# a screen reader does; a headless browser with its driver for the server's
# page, and an HTTP load generator for the server's benchmark.
BESEDKA_TEST_PACKAGES=(
  clang libclang-rt-14-dev libgtest-dev libbenchmark-dev xvfb xauth
  dpkg-dev file lintian desktop-file-utils appstream libxml2-utils groff-base
  locales dbus at-spi2-core python3-pyatspi chromium chromium-driver python3-selenium wrk
)

# Makes the locales the tests speak in (ru_RU.UTF-8) when the machine lacks
# them: as root with localedef, else says what to run.
besedka_prepare_locales() {
  local locale
  for locale in ru_RU.UTF-8; do
    locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}" && continue
    if [ "$(id -u)" -eq 0 ]; then
      localedef -i "${locale%%.*}" -f UTF-8 "$locale"
    else
      echo "Missing locale $locale. Run as root:" >&2
      echo "  sudo localedef -i ${locale%%.*} -f UTF-8 $locale" >&2
      return 1
    fi
  done
}

# Installs those of the given Debian packages that are missing (as root),
# or says which apt-get line to run: besedka_install_deps PACKAGE...
besedka_install_deps() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run as root:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

# Configures and builds one build folder: besedka_build DIR [cmake options...]
# Builds every target, or only those in $BESEDKA_TARGETS (space-separated).
besedka_build() {
  local dir=$1
  shift
  # Line tables only (-g1): stack traces keep their lines, the build is faster.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
  local targets=()
  [ -n "${BESEDKA_TARGETS:-}" ] && read -ra targets <<<"--target $BESEDKA_TARGETS"
  cmake --build "$dir" -j2 "${targets[@]}"
}
