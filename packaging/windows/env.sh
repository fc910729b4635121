# Sourced by the Windows build scripts: where the dependency cache lives, and the mingw-w64
# tools with POSIX threads first on PATH (Qt's test library and std::thread need them), through
# a private folder of links, so the system's alternatives stay as they are.
WIN_CACHE_ROOT="${VELMO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmoexcel-windows}"
WIN_TOOL_DIR="$WIN_CACHE_ROOT/posix-tools"
mkdir -p "$WIN_TOOL_DIR"
for tool in gcc g++ c++ cpp gcc-ar gcc-nm gcc-ranlib gcov; do
    if [ -x "/usr/bin/x86_64-w64-mingw32-$tool-posix" ]; then
        ln -sf "/usr/bin/x86_64-w64-mingw32-$tool-posix" "$WIN_TOOL_DIR/x86_64-w64-mingw32-$tool"
    fi
done
case ":$PATH:" in *":$WIN_TOOL_DIR:"*) ;; *) export PATH="$WIN_TOOL_DIR:$PATH" ;; esac
# A Unix path as Windows programs under Wine name it (Wine maps / to drive Z:).
winpath() { echo "Z:${1//\//\\}"; }
