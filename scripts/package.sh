#!/usr/bin/env bash
# Builds the Debian packages build/vibsuite_<version>_<arch>.deb and, beside it,
# build/python3-vibsuite_<version>_<arch>.deb (the module vibsuite): an optimised build
# without tests in build/package, with Debian's compiler and hardening flags, packed by
# CPack's DEB generator (dependencies by dpkg-shlibdeps), then checked by lintian.
#   scripts/package.sh            build the package and show lintian's findings
#   scripts/package.sh --no-lint  build it only (the package test runs lintian itself)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package
umask 022

# Debian's flags (hardening, fortified functions) on top of the project's own.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS" CFLAGS="$CFLAGS $CPPFLAGS"

# The script font is the one of the package hershey-fonts-data, where Debian puts it.
rm -f build/vibsuite_*.deb build/python3-vibsuite_*.deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIB_BUILD_TESTS=OFF \
  -DVIB_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr -DGRKIT_FONT_DIR=/usr/share/hershey-fonts \
  -DCMAKE_STRIP="$(pwd)/packaging/strip.sh"
cmake --build "$build"
rm -rf "$build/cpack"
(cd "$build" && fakeroot cpack -G DEB)

for deb in "$build"/cpack/vibsuite_*.deb "$build"/cpack/python3-vibsuite_*.deb; do
  cp "$deb" build/
  deb=build/$(basename "$deb")
  echo "== $deb"
  dpkg-deb --info "$deb"
  if [ "${1:-}" != --no-lint ]; then
    echo "== lintian"
    lintian --info "$deb" || true
  fi
done
