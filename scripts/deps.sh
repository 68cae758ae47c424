# Installs the Debian packages named in its arguments that are not installed yet.
# Sourced by the scripts in this folder; runs apt-get as root, or through sudo.
install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$pkg")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# What building and running the program needs. Linux has no "Segoe UI" or "Segoe UI Symbol":
# DejaVu stands in for the text, Symbola and Droid Sans Fallback for the symbols on the buttons.
BUILD_PACKAGES=(build-essential cmake qt6-base-dev libgl-dev libharfbuzz-dev pkgconf
    fonts-dejavu-core fonts-symbola fonts-droid-fallback)

# What the test suite needs besides: a virtual X server with a small window manager and the tools
# that drive and photograph it, and the Windows cross tools that check the Windows-only files.
TEST_PACKAGES=(clang-format xvfb xauth openbox xdotool x11-utils x11-apps imagemagick mingw-w64)
