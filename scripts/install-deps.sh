#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any are missing.
set -euo pipefail

packages=(
  g++ clang cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
  libsdl2-dev libx11-dev libpng-dev hershey-fonts-data
  xvfb x11-apps x11-utils imagemagick xdotool
  python3 python3-pexpect tmux
  hyperfine time valgrind python3-numpy python3-mpmath python3-statsmodels linux-perf
  dpkg-dev fakeroot lintian man-db groff-base
  emscripten nodejs chromium chromium-driver python3-selenium
  libplplot-dev plplot-driver-cairo libeigen3-dev libboost-dev libfmt-dev
  python3-dev pybind11-dev python3-pybind11 python3-pytest python3-pandas python3-matplotlib
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
updated=no

# Installs those of the named packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" apt-get update
    updated=yes
  fi
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"

# The sanitizer and fuzzer runtimes of the clang that is installed, whatever its version.
clang_major=$(clang --version | sed -n 's/^.*clang version \([0-9][0-9]*\)\..*$/\1/p' | head -n 1)
if [ -z "$clang_major" ]; then
  echo "install-deps.sh: cannot tell the version of clang from 'clang --version'" >&2
  exit 1
fi
install_missing "libclang-rt-${clang_major}-dev"

# The page's npm packages, as web/package-lock.json pins them (Debian has no browser build
# of a zip writer, nor axe-core, which only the page's tests use): installed into
# web/node_modules when that does not hold the locked versions yet.
if ! command -v npm >/dev/null 2>&1; then
  install_missing npm  # a node that comes with its own npm needs none
fi
web_dir="$(cd "$(dirname "$0")/../web" && pwd)"
if ! cmp -s "$web_dir/package-lock.json" "$web_dir/node_modules/.installed-lock.json" 2>/dev/null; then
  (cd "$web_dir" && npm ci --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.installed-lock.json)
fi

# The font cache made once here, so that no run of a figure's test has to write it.
if command -v fc-cache >/dev/null 2>&1; then
  fc-cache >/dev/null 2>&1 || true
fi
