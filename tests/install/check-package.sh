#!/usr/bin/env bash
# Builds the Debian package, checks it with the desktop's and Debian's validators, installs it
# with apt-get, runs the installed Halda as a user would (its own home and XDG folders, a
# virtual display, the simulated keyboard), and purges it again.
#   bash tests/install/check-package.sh [build folder]     (as root, on a throwaway machine)
# It replaces an installed halda package. Every wait ends as soon as what it waits for is seen;
# the bound (HALDA_WAIT seconds, 60) only matters when something is broken. HALDA_KEEP=1 keeps
# its folder (halda's output, the user's files) for a look; HALDA_SCREENSHOT=<file.png> keeps a
# picture of the German main window.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
build=$(realpath "${1:-build}")
wait_seconds=${HALDA_WAIT:-60}

fail() { echo "check-package: $*" >&2; exit 1; }
step() { echo "== $* ($SECONDS s)"; }

work=$(mktemp -d /tmp/halda-package-XXXXXX)
xvfb_pid=
halda_pid=
# The installed driver that this run's halda started (it outlives halda, as it would a login):
# known by its executable and by this run's runtime folder in its environment.
stop_driver() {
    local exe pid
    for exe in /proc/[0-9]*/exe; do
        pid=${exe#/proc/}; pid=${pid%/exe}
        [ "$(readlink "$exe" 2>/dev/null)" = /usr/lib/halda/Zelt_Setting ] || continue
        tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null |
            grep -qx "XDG_RUNTIME_DIR=$work/runtime" && kill "$pid" 2>/dev/null
    done
    return 0
}
cleanup() {
    [ -n "$halda_pid" ] && kill "$halda_pid" 2>/dev/null || true
    stop_driver
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${HALDA_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Waits until the command succeeds.
wait_for() {
    local what=$1; shift
    local end=$((SECONDS + wait_seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || fail "no $what after $wait_seconds s"
        sleep 0.2
    done
}

step "building the package"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j 2 --target halda_installed_files
rm -f "$build"/halda_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/halda_*_amd64.deb)
[ "$(echo "$package" | wc -l)" -eq 1 ] || fail "expected one package, found: $package"
echo "$package"

step "validators"
mkdir "$work/contents"
dpkg-deb -x "$package" "$work/contents"
desktop-file-validate "$work"/contents/usr/share/applications/*.desktop
for entry in "$work"/contents/etc/xdg/autostart/*.desktop; do
    [ -e "$entry" ] && desktop-file-validate "$entry"
done
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error "$package"

step "installing with apt-get"
export DEBIAN_FRONTEND=noninteractive
dpkg-query -W halda >/dev/null 2>&1 && apt-get purge -y -qq halda >/dev/null
apt-get install -y -qq --no-install-recommends "$package" >/dev/null
dpkg -L halda | sort > "$work/files"
app_dir=/usr/lib/halda
for path in /usr/bin/halda $app_dir/halda $app_dir/KBGetKey.so $app_dir/libhalda_platform.so \
            $app_dir/language.xml $app_dir/language_de.xml $app_dir/ButtonPos.xml \
            $app_dir/halda-installed /usr/share/doc/halda/copyright; do
    grep -qx "$path" "$work/files" || fail "the package does not install $path"
done
# The menu entry starts what the command finds, with an icon of the theme at every size.
entry=$(ls /usr/share/applications/*halda*.desktop)
ls /usr/share/metainfo/*.metainfo.xml >/dev/null
[ "$(command -v "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")")" = /usr/bin/halda ] ||
    fail "the menu entry does not start /usr/bin/halda"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 48x48 128x128 256x256; do
    [ -s "/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon $icon"
done
# The session starts the installed driver at login.
for autostart in $(grep -x '/etc/xdg/autostart/.*\.desktop' "$work/files" || true); do
    driver=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$autostart")
    [ -x "$driver" ] && grep -qx "$driver" "$work/files" ||
        fail "$autostart starts $driver, which the package does not install"
    [ -z "$(ldd "$driver" | grep 'not found')" ] || fail "the installed driver lacks a library"
done
[ -z "$(ldd $app_dir/halda | grep 'not found')" ] || fail "the installed halda lacks a library"
find $app_dir | sort > "$work/app-before"

step "running the installed halda as a user"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset LANGUAGE LC_ALL LC_MESSAGES LANG QT_QPA_PLATFORM WAYLAND_DISPLAY
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for "X server" test -s "$work/display"
export DISPLAY=:$(head -n 1 "$work/display")
wait_for "X server answering" xdpyinfo

data=$XDG_DATA_HOME/halda
# The main window's OK and Apply buttons, in its client coordinates.
ok_at=(292 494)
apply_at=(465 494)

# Starts the installed halda on the simulated keyboard and waits for its main window, titled $1.
start_halda() {
    umockdev-run --device "$source/tools/demo/halda-keyboard.umockdev" -- halda \
        >>"$work/halda.log" 2>&1 &
    halda_pid=$!
    wait_for "main window titled \"$1\"" xdotool search --onlyvisible --name "^$1\$"
    window=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}
halda_ended() {
    local state
    state=$(ps -o stat= -p "$halda_pid" || true)
    [ -z "$state" ] || [[ $state == Z* ]]
}
# OK saves and ends the tool.
end_halda() {
    click "${ok_at[@]}"
    wait_for "end of halda" halda_ended
    wait "$halda_pid" || true
    halda_pid=
}

start_halda "Halda Keyboard Settings"
# Loading the current profile at start makes its file; Apply writes the settings and then that
# file anew (a new file put in its place).
profile="$data/Profile/Profile 1.pro"
wait_for "profile in the user's data folder" test -s "$profile"
[ -s "$data/Profile.ini" ] || fail "no Profile.ini in $data"
first=$(stat -c %i "$profile")
click "${apply_at[@]}"
wait_for "settings written by Apply" test -s "$XDG_CONFIG_HOME/Quorv/Zelt/KeySetting"
wait_for "profile written by Apply" sh -c "[ \"\$(stat -c %i '$profile')\" != $first ]"
[ "$(stat -c %s "$profile")" -eq 185476 ] || fail "the saved profile is not 185476 bytes"
grep -q "^Profile1=$profile\$" "$data/Profile.ini" || fail "Profile.ini does not record $profile"
end_halda
find $app_dir | sort > "$work/app-after"
diff "$work/app-before" "$work/app-after" || fail "halda wrote into $app_dir"

step "German where the locale asks for it"
LANG=de_DE.UTF-8 start_halda "Halda Tastatureinstellungen"
if [ -n "${HALDA_SCREENSHOT:-}" ]; then
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$HALDA_SCREENSHOT"
fi
end_halda

step "purging"
stop_driver
apt-get purge -y -qq halda >/dev/null
left=$(while read -r path; do
           # Folders the package shares with others stay; none of its files may.
           if [ -e "$path" ] || [ -L "$path" ]; then [ -d "$path" ] && [ ! -L "$path" ] || echo "$path"; fi
       done < "$work/files")
[ -z "$left" ] || fail "left after purge: $left"
for folder in $app_dir /usr/share/doc/halda; do
    [ ! -e "$folder" ] || fail "left after purge: $folder"
done
echo "check-package: the package builds, validates, installs, runs, saves to the user's data" \
     "folder, speaks German and purges cleanly"
