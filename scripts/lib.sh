# Shared by scripts/run and scripts/test: the Debian packages the project needs, installed
# when missing.

# cmark-gfm renders the operator's manual (docs/manual.md, with its tables) as HTML.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
qt6-translations-l10n libqt6svg6 libgl-dev libxcb1-dev fonts-dejavu-core cmark-gfm"
# The fonts that desktops with printing have (Ghostscript pulls in Noto Mono, URW and Droid
# Sans Fallback): the window tests run with them, and then with only some of them.
# The window tests on a real X server: Xvfb, two window managers, xdotool and xprop/xwininfo to
# drive and read it, a session bus, and GTK's file dialog through Qt's platform theme.
# The Debian package's checks: lintian, the AppStream and desktop entry validators, man-db for
# the manual pages, dpkg-shlibdeps for the package's dependencies.
# The file tests: ACLs and extended attributes set and shown by the system's own tools, on ext4
# in an image of their own. strace: the order of the port's system calls at the end of a print.
TEST_PACKAGES="xvfb xauth clang clang-format libclang-rt-dev
fonts-dejavu fonts-noto-mono fonts-urw-base35 fonts-droid-fallback
openbox xfwm4 xdotool x11-utils dbus-daemon dbus-bin qt6-gtk-platformtheme
lintian appstream desktop-file-utils man-db dpkg-dev
acl attr e2fsprogs strace"
# The kernel's own serial drivers in a QEMU guest: QEMU (its software CPU), Debian's kernel
# and its modules, a static busybox for the guest's initramfs, xz to unpack the kernel (strace,
# which shows the program's calls in the guest, is among the test packages).
REALDRIVER_PACKAGES="qemu-system-x86 linux-image-amd64 busybox-static xz-utils"
# The two Windows builds (MinGW-w64 with posix threads, as Qt needs: x86-64 with Qt 6, i686 with
# Qt 5, whose own configure needs make and perl, and whose Russian texts are
# qttranslations5-l10n's), NSIS for the installer, dpkg-dev for Debian's source packages.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
gcc-mingw-w64-i686-posix nsis dpkg-dev make perl qttranslations5-l10n"
# Wine to run them, 64- and 32-bit (wine32 is the i386 architecture's), with Wine's fonts, and
# xdotool to drive the window under Xvfb; locales for a Russian Wine (code page 1251); python3
# to read the Qt Tests' results in XML.
WINE_PACKAGES="wine wine64 wine32:i386 fonts-wine xdotool locales python3"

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
    # Packages of another architecture (wine32:i386) need it added to dpkg first.
    local arch add_arch=""
    for arch in $(printf '%s\n' $missing | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
        [ "$arch" = "$(dpkg --print-architecture)" ] ||
            dpkg --print-foreign-architectures | grep -qx "$arch" ||
            add_arch="$add_arch $arch"
    done
    if [ "$(id -u)" -ne 0 ]; then
        echo "Не хватает пакетов. Установите их и запустите скрипт снова:" >&2
        for arch in $add_arch; do
            echo "sudo dpkg --add-architecture $arch" >&2
        done
        echo "sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    for arch in $add_arch; do
        echo "Добавляю архитектуру пакетов: $arch"
        dpkg --add-architecture "$arch"
    done
    echo "Устанавливаю: $missing"
    export DEBIAN_FRONTEND=noninteractive
    # Wait for another apt run instead of failing on its lock.
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq $missing
}

# ZELTIS_JOBS caps the parallel jobs on a machine that others share.
njobs() {
    local n
    n=$(nproc 2>/dev/null || echo 2)
    if [ -n "${ZELTIS_JOBS:-}" ] && [ "$ZELTIS_JOBS" -lt "$n" ]; then
        n=$ZELTIS_JOBS
    fi
    echo "$n"
}

# The address of the Debian archive that this machine installs the release CODENAME's main
# component from, read from its apt sources (one-line and deb822 forms).
debian_archive_uri() {
    local codename=$1
    {
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk -v want="$codename" '
                $1 == "deb" {
                    i = 2
                    if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                    uri = $i; suite = $(i + 1)
                    for (j = i + 2; j <= NF; j++)
                        if (suite == want && $j == "main") { print uri; exit }
                }'
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk -v want="$codename" '
                function flush() {
                    if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " want " ") &&
                        (" " comps " ") ~ / main /) {
                        split(uris, u, " "); print u[1]; found = 1
                    }
                    types = uris = suites = comps = ""
                }
                /^[ \t]*$/ { flush(); if (found) exit; next }
                /^#/ { next }
                tolower($1) == "types:" { $1 = ""; types = substr($0, 2) }
                tolower($1) == "uris:" { $1 = ""; uris = substr($0, 2) }
                tolower($1) == "suites:" { $1 = ""; suites = substr($0, 2) }
                tolower($1) == "components:" { $1 = ""; comps = substr($0, 2) }
                END { if (!found) flush() }' "$f"
        done
    } | head -n1
}
