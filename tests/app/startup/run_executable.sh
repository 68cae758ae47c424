#!/usr/bin/env bash
# Starts the real executable under a virtual X server with a small window manager and checks
# start-up from the outside: where it finds its pictures, the splash before the main window,
# the exit status after the main window is closed, and the one-line failure without a display.
#
# Usage: run_executable.sh TELEPROMPTER [SCREENSHOT_FOLDER]
# Exit status 0 when every check passed, 1 when one failed, 77 when a tool is missing.
set -uo pipefail

exe=$(realpath "$1")
shots=$(realpath -m "${2:-.}")
mkdir -p "$shots"

for tool in Xvfb openbox xdotool xprop xwd convert timeout; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# --- a screen and a window manager -------------------------------------------------------------

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { cat "$work/openbox.log"; echo "FAIL: openbox did not start"; exit 1; }

# --- pictures that tell where they came from ---------------------------------------------------

# Real pictures beside the real file: a magenta splash and a green frame. Decoys in yellow lie in
# the working directory and beside the link, where a start-up that looked there would find them.
real=magenta_green
make_assets() { # folder splash-colour other-colour
    mkdir -p "$1"
    convert -size 960x500 "xc:$2" "$1/splash.png"
    convert -size 1200x800 "xc:$3" "$1/teleprompter_frame.png"
    convert -size 520x120 "xc:$3" "$1/logo.png"
    convert -size 64x64 "xc:$3" "$1/app_icon.png"
}
mkdir -p "$work/real" "$work/link" "$work/elsewhere" "$work/bare"
cp "$exe" "$work/real/teleprompter"
cp "$exe" "$work/bare/teleprompter"
make_assets "$work/real/assets" '#ff00ff' '#00ff00'
make_assets "$work/link/assets" '#ffff00' '#ffff00'
make_assets "$work/elsewhere/assets" '#ffff00' '#ffff00'
ln -s "$work/real/teleprompter" "$work/link/teleprompter"

# The share of a picture's pixels in one colour, 0 to 1.
share() { # picture colour
    convert "$1" -alpha off -fuzz 3% -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:mean]' info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# The program's windows that the window manager shows now, as "id splash" or "id main" lines:
# the splash is the one dialog among them.
windows() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ,); do
        xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"teleprompter"' || continue
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$id splash"
        else
            echo "$id main"
        fi
    done
}

# --- one run of the program --------------------------------------------------------------------

# Starts PROGRAM in FOLDER with ARGS, screenshots the splash while it shows and the main window
# once it stands, then closes the main window as a user would and checks the exit status.
# Leaves the screenshots as $shots/startup_NAME_splash.png and _main.png.
run_case() { # name folder program args...
    local name=$1 folder=$2 program=$3
    shift 3
    local frames=$work/frames_$name
    mkdir -p "$frames"
    (cd "$folder" && QT_QPA_PLATFORM=xcb exec "$program" "$@") \
        >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    pids+=("$pid")

    local splash_frames=0 main_id='' together=0 id kind has_splash has_main
    local deadline=$((SECONDS + 40))
    while ((SECONDS < deadline)); do
        kill -0 "$pid" 2>/dev/null || break
        has_splash=0
        has_main=''
        while read -r id kind; do
            [[ $kind == main ]] && has_main=$id
            [[ $kind == splash ]] && has_splash=1
        done < <(windows)
        [[ $has_splash == 1 && -n $has_main ]] && together=1
        if [[ -n $has_main ]]; then
            main_id=$has_main
            break
        fi
        if [[ $has_splash == 1 ]] && ((splash_frames < 40)); then
            xwd -root -silent >"$frames/splash_$splash_frames.xwd" 2>/dev/null
            splash_frames=$((splash_frames + 1))
        fi
        sleep 0.02
    done

    if [[ -z $main_id ]]; then
        fail "$name: no main window appeared"
        sed 's/^/    stderr: /' "$work/$name.err"
        kill "$pid" 2>/dev/null
        SPLASH_SHARE=0 SPLASH_DECOY=0 MAIN_SHARE=0 MAIN_DECOY=0
        return
    fi
    ((splash_frames > 0)) && pass "$name: the splash showed first" \
        || fail "$name: no splash seen before the main window"
    ((together == 0)) && pass "$name: no main window while the splash showed" \
        || fail "$name: the main window and the splash showed together"

    # The splash frame showing the most of its picture (the first may be caught before it paints).
    local best='' best_share=-1 frame s
    for frame in "$frames"/splash_*.xwd; do
        [[ -s $frame ]] || continue
        convert "$frame" "$frame.png" 2>/dev/null || continue
        s=$(share "$frame.png" '#ff00ff')
        if above "$s" "$best_share"; then best=$frame.png best_share=$s; fi
    done
    [[ -n $best ]] && cp "$best" "$shots/startup_${name}_splash.png"

    sleep 1 # let the main window paint
    xwd -root -silent | convert xwd:- "$shots/startup_${name}_main.png"
    SPLASH_SHARE=$best_share
    SPLASH_DECOY=$([[ -n $best ]] && share "$best" '#ffff00' || echo 0)
    MAIN_SHARE=$(share "$shots/startup_${name}_main.png" '#00ff00')
    MAIN_DECOY=$(share "$shots/startup_${name}_main.png" '#ffff00')

    # Closed as a user would: the window manager's close key asks the window to close. On a
    # loaded machine the key can reach the window manager before the window has the focus, so
    # it is pressed again every few seconds while the window is still there.
    local status=timeout tries
    for tries in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            break
        fi
        if ((tries % 40 == 1)) && windows | grep -q "^$main_id main"; then
            xdotool windowactivate --sync "$main_id" >/dev/null 2>&1
            xdotool key --clearmodifiers alt+F4
        fi
        sleep 0.1
    done
    if [[ $status == 0 ]]; then
        pass "$name: closing the main window ended the process with status 0"
    else
        fail "$name: after closing the main window the status was $status"
        kill "$pid" 2>/dev/null
    fi
}

# --- the cases ---------------------------------------------------------------------------------

expect_pictures() { # name
    above "$SPLASH_SHARE" 0.05 && pass "$1: the splash shows the picture beside the real file" \
        || fail "$1: the splash picture beside the real file is not shown (share $SPLASH_SHARE)"
    above "$MAIN_SHARE" 0.02 && pass "$1: the stage shows the frame beside the real file" \
        || fail "$1: the frame picture beside the real file is not shown (share $MAIN_SHARE)"
    above "$SPLASH_DECOY" 0.001 || above "$MAIN_DECOY" 0.001 \
        && fail "$1: a picture from the working directory or the link's folder is shown" \
        || pass "$1: nothing from the working directory or the link's folder is shown"
}

run_case linked "$work/elsewhere" "$work/link/teleprompter"
expect_pictures linked

# Arguments are the toolkit's; the program's own behaviour does not change.
run_case arguments "$work/elsewhere" "$work/link/teleprompter" --no-such-option "a script.txt" -x
expect_pictures arguments

# Without an assets folder the windows still come, with empty pictures.
run_case bare "$work/elsewhere" "$work/bare/teleprompter"
above "$SPLASH_SHARE" 0.001 || above "$MAIN_SHARE" 0.001 || above "$MAIN_DECOY" 0.001 \
    && fail "bare: a picture is shown although the assets folder is missing" \
    || pass "bare: no picture is shown without the assets folder"

# A start-up that cannot make its application object: one line on standard error, status 1.
expect_one_line_failure() { # name command...
    local name=$1
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.err"
    local status=$?
    local lines
    lines=$(wc -l <"$work/$name.err")
    sed 's/^/    stderr: /' "$work/$name.err"
    [[ $status == 1 ]] && pass "$name: exit status 1" || fail "$name: exit status $status, not 1"
    [[ $lines == 1 ]] && pass "$name: one line on standard error" \
        || fail "$name: $lines lines on standard error, not 1"
}
expect_one_line_failure no_plugin env QT_QPA_PLATFORM=nosuchplugin timeout 30 "$exe"
expect_one_line_failure no_display env -u DISPLAY QT_QPA_PLATFORM=xcb timeout 30 "$exe"

echo "screenshots in $shots"
if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
