#!/usr/bin/env bash
# Builds the Debian packages build/vibsuite_<version>_<arch>.deb and, beside it,
# build/python3-vibsuite_<version>_<arch>.deb (the module vibsuite) from the default build
# (build/default: Debian's compiler and hardening flags and strip, so that the packaged
# programs are the tested ones), packed by CPack's DEB generator (dependencies by
# dpkg-shlibdeps), then checked by lintian.
#   scripts/package.sh            build the package and show lintian's findings
#   scripts/package.sh --no-lint  build it only (the package test runs lintian itself)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
umask 022

# The default build, configured and built if it is not yet (a no-op when it is up to date).
cmake --preset default >/dev/null
if ! grep -qx 'VIB_DEBIAN_BUILD:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "package.sh: $build was configured without Debian's flags (VIB_DEBIAN_BUILD);" \
    "remove $build/CMakeCache.txt and run again" >&2
  exit 1
fi
cmake --build --preset default

rm -f build/vibsuite_*.deb build/python3-vibsuite_*.deb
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
