# Faults of the sound server met by the running program, for
# test_program_sound_e2e.sh and bench/sound_fault_stress.sh (sourced; POSIX
# sh). One line per fault in sound_fault_table (function, servers it applies
# to, description).
#
# The sourcing script provides start_program [VAR=VALUE...] (returns 0 once
# the program's window shows, its pid in app) and speaker [OPTION...] (clicks
# the speaker; the options are xdotool click's, --repeat and --delay), and sets wm_ping (the pinger, tests/e2e/wm_ping.cpp),
# server_sh (pulse_null_sink.sh or pipewire_null_sink.sh), server_dir (its
# folder, a server running there) and ping_limit (the slowest answer to a
# ping that passes, ms), with PULSE_SERVER exported.
#
# A fault returns 0 when every step held and the server is back as it was;
# it sets fault_longest (the slowest answer to a ping during it, ms; 5000:
# none within 5 s), fault_note (what failed first), fault_recovered (1
# once sound played after the server came back), and for the burst
# fault_most_streams and fault_left_streams (the most streams of the program
# seen on the server during it, and how many were left at its end).

sound_fault_table='sink_missing      pulseaudio,pipewire  a sink that does not exist, then made
sink_unloaded     pulseaudio,pipewire  the sink unloaded after a play, then loaded again
server_stopped    pulseaudio,pipewire  the server stopped after a play, then continued
server_restarted  pulseaudio,pipewire  the server killed after a play, then started again
server_stalling   pulseaudio,pipewire  the server stalled on and off during 200 fast clicks: one stream left
no_session_mgr    pipewire             no session manager (nothing links the stream), then started'

pactl_() { timeout 5 pactl "$@"; }
server_pid() { cat "$server_dir/pulse.pid"; }
fault_fail() {
    [ -n "$fault_note" ] || fault_note=$1
    return 1
}

# Whether the program's stream is on the server and linked to a sink (within 3 s).
playing() {
    for _ in $(seq 30); do
        pactl_ list sink-inputs 2>/dev/null | awk '
            /^Sink Input #/ { sink = "" }
            /^[ \t]*Sink: / { sink = $2 }
            /application.name = "Kvarlet"/ && sink != "" && sink != "4294967295" { found = 1 }
            END { exit !found }' && return 0
        sleep 0.1
    done
    fault_fail "the program's sound did not reach the sink"
}
recovered() { playing && fault_recovered=1; }

# How many streams of the program the server has; nothing when it does not
# answer, asked up to three times (once in 24 bursts, pipewire-pulse gave
# pactl no answer right after one).
program_streams() {
    for _ in 1 2 3; do
        if streams_listed=$(pactl_ list sink-inputs 2>&1); then
            printf '%s\n' "$streams_listed" | grep -c 'application.name = "Kvarlet"' || true
            return 0
        fi
        streams_error=$streams_listed
        sleep 0.5
    done
    return 1
}

# Clicks the speaker and pings the window for 1.5 s from the click on: the
# program must be alive and have answered every ping within ping_limit ms.
click_answers() {
    window=$(xdotool search --onlyvisible --pid "$app" --name '^Kvarlet$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fault_fail "no window to ping" || return 1
    speaker
    longest=$(timeout 20 "$wm_ping" "$window" 1500 2>&1 | sed -n 's/^longest //p')
    [ -n "$longest" ] || longest=5000
    [ "$longest" -le "$fault_longest" ] || fault_longest=$longest
    kill -0 "$app" 2>/dev/null || fault_fail "the program ended at the click" || return 1
    [ "$longest" -le "$ping_limit" ] || fault_fail "the window answered a ping after $longest ms"
}

sink_missing() {
    start_program PULSE_SINK=kvlater || fault_fail "no window" || return 1
    click_answers || return 1
    click_answers || return 1
    pactl_ load-module module-null-sink sink_name=kvlater >/dev/null || fault_fail "no sink made" || return 1
    click_answers && recovered
}
sink_unloaded() {
    module=$(pactl_ load-module module-null-sink sink_name=kvgone) || fault_fail "no sink made" || return 1
    start_program PULSE_SINK=kvgone || fault_fail "no window" || return 1
    click_answers && playing || return 1
    pactl_ unload-module "$module" || fault_fail "the sink was not unloaded" || return 1
    click_answers || return 1
    pactl_ load-module module-null-sink sink_name=kvgone >/dev/null || fault_fail "no sink made" || return 1
    click_answers && recovered
}
server_stopped() {
    start_program || fault_fail "no window" || return 1
    click_answers && playing || return 1
    kill -STOP "$(server_pid)"
    stopped_ok=0
    click_answers && click_answers && stopped_ok=1
    kill -CONT "$(server_pid)"
    [ $stopped_ok -eq 1 ] || return 1
    sleep 1
    click_answers && recovered
}
server_restarted() {
    start_program || fault_fail "no window" || return 1
    click_answers && playing || return 1
    "$server_sh" stop "$server_dir" >/dev/null 2>&1
    click_answers || return 1
    "$server_sh" start "$server_dir" >/dev/null || fault_fail "the server did not start again" || return 1
    click_answers && recovered
}
# A pupil clicks the speaker 200 times, 20 ms apart, while the server stalls
# for 0.1 s every 0.3 s: each click replaces the stream of the one before,
# many of them while the server has not yet answered for it. The server may
# hold at most one stream of the program at any time, and once the server
# runs again, exactly one: the last click's, playing.
server_stalling() {
    start_program || fault_fail "no window" || return 1
    click_answers && playing || return 1
    (
        for _ in $(seq 20); do
            kill -STOP "$(server_pid)"
            sleep 0.1
            kill -CONT "$(server_pid)"
            sleep 0.2
        done
    ) &
    staller=$!
    : >"$server_dir/streams.seen"
    (while :; do program_streams >>"$server_dir/streams.seen"; sleep 0.05; done) &
    counter=$!
    speaker --repeat 200 --delay 20
    wait "$staller"
    kill "$counter" 2>/dev/null
    wait "$counter" 2>/dev/null
    kill -CONT "$(server_pid)"
    fault_most_streams=$(sort -n "$server_dir/streams.seen" | tail -n 1)
    sleep 1
    fault_left_streams=$(program_streams)
    kill -0 "$app" 2>/dev/null || fault_fail "the program ended during the burst" || return 1
    [ "${fault_most_streams:-0}" -le 1 ] ||
        fault_fail "$fault_most_streams streams of the program on the server at once during the burst"
    [ "$fault_left_streams" = 1 ] ||
        fault_fail "${fault_left_streams:-no answer (${streams_error:-}): ?} streams of the program on the server after the burst, not 1"
    [ -z "$fault_note" ] && click_answers && recovered
}
no_session_mgr() {
    "$server_sh" stop "$server_dir" >/dev/null 2>&1
    "$server_sh" start "$server_dir" --no-session-manager >/dev/null || fault_fail "no server" || return 1
    start_program || fault_fail "no window" || return 1
    click_answers || return 1
    click_answers || return 1
    "$server_sh" session-manager "$server_dir" || fault_fail "no session manager" || return 1
    click_answers && recovered
}

# Runs one fault: resets the tallies and runs it.
run_fault() { # function
    fault_longest=0 fault_note="" fault_recovered=0 fault_most_streams="" fault_left_streams=""
    "$1"
}
