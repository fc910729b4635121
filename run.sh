#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the window.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
build_release
exec "$BUILD_DIR/app/velmoexcel" "$@"
