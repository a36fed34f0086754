# Shared by scripts/run and scripts/test: the Debian packages the project needs, installed
# when missing.

BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
qt6-translations-l10n libqt6svg6 libgl-dev libxcb1-dev fonts-dejavu-core"
# The fonts that desktops with printing have (Ghostscript pulls in Noto Mono, URW and Droid
# Sans Fallback): the window tests run with them, and then with only some of them.
# The window tests on a real X server: Xvfb, two window managers, xdotool and xprop/xwininfo to
# drive and read it, a session bus, and GTK's file dialog through Qt's platform theme.
TEST_PACKAGES="xvfb xauth clang clang-format libclang-rt-dev
fonts-dejavu fonts-noto-mono fonts-urw-base35 fonts-droid-fallback
openbox xfwm4 xdotool x11-utils dbus-daemon dbus-bin qt6-gtk-platformtheme"

missing_packages() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' ||
            printf '%s ' "$pkg"
    done
}

ensure_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "Нужны пакеты: $missing" >&2
        echo "Установите их средствами вашей системы и запустите скрипт снова." >&2
        exit 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Не хватает пакетов. Установите их и запустите скрипт снова:" >&2
        echo "sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Устанавливаю: $missing"
    export DEBIAN_FRONTEND=noninteractive
    # Wait for another apt run instead of failing on its lock.
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq $missing
}

njobs() {
    nproc 2>/dev/null || echo 2
}
