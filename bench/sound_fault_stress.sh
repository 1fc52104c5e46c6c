#!/usr/bin/env bash
# Sound-server faults, over and over: the fault table of the end-to-end sound
# test (tests/e2e/sound_faults.sh) RUNS times per fault and server. Not a
# test; it prints a table and exits non-zero when a goal is missed.
#
#   bench/sound_fault_stress.sh KVARLET WM_PING [RUNS]
#
# WM_PING is build/tests/wm_ping (cmake --build build --target wm_ping).
# RUNS (20) runs of each fault on each server of SERVERS ("pulseaudio
# pipewire"; PipeWire with pipewire-pulse and WirePlumber, all private, when
# installed); FAULTS picks faults by name. Every run starts the program in a
# fresh Xvfb's session, goes through the fault (the program's window pinged
# as a window manager does for 1.5 s after each click on the speaker), then
# clicks the close icon. Counted per fault:
#   crash      the program ended by a signal (status > 128) or left a core
#   hang       no window within 15 s, or still running 15 s after the close
#              icon (its stack is kept; the folder is printed)
#   failed     another step missed (the note of the first is shown)
#   status-0   runs that ended with status 0 at the close icon
#   ping-max   the longest a ping waited for its answer, ms (5000: none)
#   >100ms     runs with a ping answered after more than 100 ms
#   recovered  runs in which sound played again once the server was back
#   streams    for the burst of clicks on a stalling server: the most streams
#              of the program seen on the server at once in any run / the
#              most left at the end of a run ("-" for the other faults)
# Goal: no crash, no hang, every run recovered and ended with 0, at most one
# stream of the program at once and exactly one left after a burst.
# Needs Xvfb, xdotool, x11-utils, imagemagick, pulseaudio, pulseaudio-utils;
# pipewire, pipewire-pulse, wireplumber and dbus for PipeWire; gdb for stacks.
set -uo pipefail

exe=${1:-}
wm_ping=${2:-}
runs=${3:-20}
servers=${SERVERS:-pulseaudio pipewire}
[[ -x $exe && -x $wm_ping ]] || { sed -n '2,25p' "$0" >&2; exit 2; }
exe=$(realpath "$exe") # the program runs in a folder of its own
wm_ping=$(realpath "$wm_ping")

here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../tests/e2e
# shellcheck source=bench/stress_lib.sh
source "$here/stress_lib.sh"
# shellcheck source=tests/e2e/sound_faults.sh
source "$e2e/sound_faults.sh"
stress_tools pactl pulseaudio
work=$(mktemp -d)
stacks=""
app=""
server_sh="" server_dir=""
mkdir -p "$work/cwd"

cleanup() {
    stress_cleanup
    "$e2e/pulse_null_sink.sh" stop "$work/pulseaudio" >/dev/null 2>&1 || true
    "$e2e/pipewire_null_sink.sh" stop "$work/pipewire" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

program_env
ulimit -c unlimited 2>/dev/null || echo "note: ulimit -c unlimited refused; cores are counted by status only" >&2
# The steps go on past a slow answer: the longest is what is measured.
ping_limit=5000

# What sound_faults.sh asks of its caller.
start_program() {
    stop_group "$app"
    : >"$work/err"
    rm -f "$work"/cwd/core*
    (cd "$work/cwd" && exec env "$@" "$exe") >/dev/null 2>"$work/err" </dev/null &
    app=$!
    poll 150 main_window_centred "$app" && sleep 0.3
}
speaker() { click_client 639 24 "$@"; }

start_server() { # pulseaudio|pipewire
    server_dir=$work/$1
    case $1 in
    pulseaudio) server_sh=$e2e/pulse_null_sink.sh ;;
    pipewire) server_sh=$e2e/pipewire_null_sink.sh ;;
    esac
    "$server_sh" stop "$server_dir" >/dev/null 2>&1 || true
    "$server_sh" start "$server_dir" >"$work/server.env" || return 1
    PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$work/server.env")
    export PULSE_SERVER
}
# A fault ends with the server up as it was; where it did not, a fresh one.
server_up() { timeout 5 pactl get-default-sink 2>/dev/null | grep -qx kvnull; }

# Raises the array's entry to value (an entry "-" is none yet; no value: no change).
highest() { # array key value
    local -n entry=$1
    [[ -n $3 ]] || return 0
    [[ ${entry[$2]} == - ]] || (($3 > entry[$2])) && entry[$2]=$3
    return 0
}

cases=()
declare -A n crash hang failed ok0 pingmax slow recov notes most left
fail=0
for server in $servers; do
    if [[ $server == pipewire ]]; then
        for tool in pipewire pipewire-pulse wireplumber dbus-daemon; do
            command -v "$tool" >/dev/null || { echo "skipped: PipeWire ($tool not installed)" >&2; continue 2; }
        done
    fi
    start_server "$server" || { echo "$0: no $server server" >&2; fail=1; continue; }
    while read -r fault applies name; do
        case ",$applies," in *",$server,"*) ;; *) continue ;; esac
        [[ -z ${FAULTS:-} || " $FAULTS " == *" $fault "* ]] || continue
        c="$server/$fault"
        cases+=("$c")
        n[$c]=0 crash[$c]=0 hang[$c]=0 failed[$c]=0 ok0[$c]=0 pingmax[$c]=0 slow[$c]=0 recov[$c]=0 notes[$c]="" most[$c]=- left[$c]=-
        for ((run = 1; run <= runs; run++)); do
            server_up || start_server "$server" || { echo "$c run $run: no server" >&2; break; }
            start_x || { echo "$c run $run: no X server" >&2; stop_x; continue; }
            n[$c]=$((n[$c] + 1))
            rc=""
            run_fault "$fault"
            # Whatever happened, the close icon must end a program still running.
            if alive "$app"; then
                click_client 781 24
                poll 150 eval '! alive "$app"'
            fi
            if alive "$app"; then
                hang[$c]=$((hang[$c] + 1))
                [[ -n $stacks ]] || stacks=$(mktemp -d /tmp/sound_fault_stacks.XXXX)
                stack_of "$app" "$stacks/${server}_$fault.run$run.txt"
                cp "$work/err" "$stacks/${server}_$fault.run$run.stderr"
                [[ -n $fault_note ]] || fault_note="still running 15 s after the close icon"
            else
                wait "$app"
                rc=$?
            fi
            cores=$(compgen -G "$work/cwd/core*" | wc -l)
            if [[ -n $rc ]] && ((rc > 128)) || ((cores > 0)); then
                crash[$c]=$((crash[$c] + 1))
                fault_note="status ${rc:-?}$( ((cores)) && echo ", core") after: ${fault_note:-the close icon}; $(grep -m1 -i 'assert\|abort' "$work/err")"
            fi
            [[ $rc == 0 ]] && ok0[$c]=$((ok0[$c] + 1))
            [[ -z $fault_note ]] || { failed[$c]=$((failed[$c] + 1)); notes[$c]+="$fault_note"$'\n'; echo "$c run $run: $fault_note" >&2; }
            ((fault_longest > pingmax[$c])) && pingmax[$c]=$fault_longest
            ((fault_longest > 100)) && slow[$c]=$((slow[$c] + 1))
            recov[$c]=$((recov[$c] + fault_recovered))
            highest most "$c" "$fault_most_streams"
            highest left "$c" "$fault_left_streams"
            stop_group "$app"
            app=""
            stop_x
        done
    done <<<"$sound_fault_table"
    "$server_sh" stop "$server_dir" >/dev/null 2>&1 || true
done

echo
echo "program: $exe"
printf '%-28s %5s %6s %5s %7s %9s %9s %7s %10s %8s\n' fault runs crash hang failed status-0 ping-max '>100ms' recovered streams
for c in "${cases[@]}"; do
    printf '%-28s %5s %6s %5s %7s %9s %9s %7s %10s %8s\n' "$c" "${n[$c]}" "${crash[$c]}" "${hang[$c]}" "${failed[$c]}" \
        "${ok0[$c]}" "${pingmax[$c]}" "${slow[$c]}" "${recov[$c]}" "${most[$c]}/${left[$c]}"
    ((crash[$c] == 0 && hang[$c] == 0 && ok0[$c] == n[$c] && recov[$c] == n[$c])) || fail=1
    [[ ${most[$c]} == - ]] || [[ ${most[$c]} -le 1 && ${left[$c]} == 1 ]] || fail=1
done
for c in "${cases[@]}"; do
    [[ -n ${notes[$c]} ]] || continue
    echo "$c, what failed (count, first step missed):"
    printf '%s' "${notes[$c]}" | sort | uniq -c | sort -rn | head -5 | cut -c1-200 | sed 's/^/  /'
done
[[ -z $stacks ]] || echo "stacks and stderr of hangs: $stacks"
exit "$fail"
