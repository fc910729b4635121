#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test through CTest.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_release
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
# The Debian package and lintian, when the packaging tools are installed.
"$ROOT/packaging/check-deb.sh" "$BUILD_DIR"
