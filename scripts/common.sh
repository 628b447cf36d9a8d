# Shared by run.sh and test.sh: installs what the build needs and builds.
# Sourced, not run.

BESEDKA_PACKAGES=(
  build-essential cmake ninja-build clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
  qt6-base-dev libgl-dev libedit-dev fonts-dejavu-core xvfb xauth desktop-file-utils
)

# Installs the Debian packages that are missing (as root), or says which
# apt-get line to run.
besedka_install_deps() {
  local missing=()
  local pkg
  for pkg in "${BESEDKA_PACKAGES[@]}"; do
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
