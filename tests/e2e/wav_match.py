#!/usr/bin/env python3
"""Checks that a recording of a sound server's output contains a reference
sound: finds where the reference begins in the recording, then compares
the first seconds of both by level and by correlation.

    wav_match.py REFERENCE.wav RECORDING.wav [--seconds 3] [--min-corr 0.9]
                 [--max-level-db 3] [--stopped-after T]
    wav_match.py REFERENCE.wav RECORDING.wav --heard-at-most T [--min-corr 0.9]

The opening quarter second must match on its own, so a sound that starts
late or loses its beginning fails. --stopped-after T also checks that the recording falls silent at most
--latency seconds (default 0.5) after T seconds of the reference were heard,
and stays silent to its end.

--heard-at-most T is for a sound stopped a moment into it, too short to be
found as above: the recording must hold sound for at most T seconds from
the first sample above the noise to the last, and what it holds must be
the reference's beginning (correlation over up to 0.1 s, aligned on the
first sample above the noise in each, give or take 10 ms).

Prints what it measured; exits 0 when every check passes, 1 otherwise.
Both files: PCM WAVE, 16-bit, the same rate; stereo is mixed down. Python's
standard library only.
"""
import argparse
import array
import math
import operator
import sys
import wave


def read(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: only 16-bit PCM is compared")
        channels, rate = w.getnchannels(), w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    if channels > 1:
        samples = array.array("h", (sum(samples[i:i + channels]) // channels
                                    for i in range(0, len(samples), channels)))
    return samples, rate


def dot(a, b):
    return sum(map(operator.mul, a, b))


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    sab = dot(a, b) - n * ma * mb
    saa = dot(a, a) - n * ma * ma
    sbb = dot(b, b) - n * mb * mb
    return sab / math.sqrt(saa * sbb) if saa > 0 and sbb > 0 else 0.0


def rms(a):
    return math.sqrt(dot(a, a) / len(a)) if a else 0.0


def envelope(a, hop):
    return [rms(a[i:i + hop]) for i in range(0, len(a) - hop + 1, hop)]


def find_start(ref, rec, rate):
    """Sample offset in rec where ref begins: coarse by 10 ms envelopes,
    then exact by sample correlation over the reference's loudest 0.25 s."""
    hop = rate // 100
    span = min(len(ref), 3 * rate)
    ref_env = envelope(ref[:span], hop)
    rec_env = envelope(rec, hop)
    if len(rec_env) < len(ref_env):
        return None
    coarse = max(range(len(rec_env) - len(ref_env) + 1),
                 key=lambda lag: correlation(ref_env, rec_env[lag:lag + len(ref_env)]))
    win = rate // 4
    loud = max(range(0, span - win, hop), key=lambda i: dot(ref[i:i + win], ref[i:i + win]))
    probe = ref[loud:loud + win]
    lags = range(max(0, (coarse - 1) * hop), min(len(rec) - win - loud, (coarse + 1) * hop) + 1)
    if not lags:
        return None
    return max(lags, key=lambda lag: dot(probe, rec[lag + loud:lag + loud + win]))


NOISE = 32  # -60 dBFS: nothing but rounding noise


def heard_briefly(ref, rec, rate, at_most, min_corr):
    loud = [i for i, v in enumerate(rec) if abs(v) > NOISE]
    ref_first = next((i for i, v in enumerate(ref) if abs(v) > NOISE), None)
    if not loud or ref_first is None:
        print("FAIL: nothing was heard")
        return 1
    heard = (loud[-1] - loud[0] + 1) / rate
    # Aligned on the first sample above the noise, give or take 10 ms.
    n = min(loud[-1] - loud[0] + 1, rate // 10)
    guess = loud[0] - ref_first
    lags = range(max(0, guess - rate // 100), min(len(rec) - n, guess + rate // 100) + 1)
    corr = max((correlation(ref[:n], rec[lag:lag + n]) for lag in lags), default=0.0)
    print(f"heard for {heard:.3f} s from {loud[0] / rate:.3f} s of the recording; "
          f"correlation with the reference's beginning {corr:.4f}")
    ok = heard <= at_most and corr >= min_corr
    if heard > at_most:
        print(f"FAIL: heard for longer than {at_most} s")
    if corr < min_corr:
        print(f"FAIL: correlation below {min_corr}")
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("reference")
    p.add_argument("recording")
    p.add_argument("--seconds", type=float, default=3.0)
    p.add_argument("--min-corr", type=float, default=0.9)
    p.add_argument("--max-level-db", type=float, default=3.0)
    p.add_argument("--stopped-after", type=float)
    p.add_argument("--latency", type=float, default=0.5)
    p.add_argument("--heard-at-most", type=float)
    args = p.parse_args()

    ref, rate = read(args.reference)
    rec, rec_rate = read(args.recording)
    if rate != rec_rate:
        sys.exit(f"rates differ: {rate} and {rec_rate}")
    if args.heard_at_most is not None:
        return heard_briefly(ref, rec, rate, args.heard_at_most, args.min_corr)
    ok = True
    start = find_start(ref, rec, rate)
    if start is None or rms(rec) == 0:
        print("FAIL: the reference is not in the recording (silent or too short)")
        return 1

    n = min(int(args.seconds * rate), len(ref), len(rec) - start)
    corr = correlation(ref[:n], rec[start:start + n])
    # The opening quarter second on its own: a sound that began late or
    # lost its start matches the whole well enough, but not its head.
    h = min(rate // 4, n)
    head = correlation(ref[:h], rec[start:start + h])
    ref_level = rms(ref[:n])
    level_db = 20 * math.log10(max(rms(rec[start:start + n]), 1e-9) / ref_level)
    print(f"starts at {start / rate:.3f} s of the recording; over {n / rate:.2f} s: "
          f"correlation {corr:.4f} (first 0.25 s: {head:.4f}), level {level_db:+.2f} dB against the reference")
    if n < int(min(args.seconds, len(ref) / rate) * rate):
        print(f"FAIL: only {n / rate:.2f} s of the reference were recorded")
        ok = False
    if corr < args.min_corr or head < args.min_corr:
        print(f"FAIL: correlation below {args.min_corr}")
        ok = False
    if abs(level_db) > args.max_level_db:
        print(f"FAIL: level differs by more than {args.max_level_db} dB")
        ok = False

    if args.stopped_after is not None:
        quiet_from = start + int((args.stopped_after + args.latency) * rate)
        tail = rec[quiet_from:]
        peak = max(map(abs, tail), default=0)
        print(f"after {args.stopped_after + args.latency:.2f} s of playback: {len(tail) / rate:.2f} s recorded, "
              f"peak {peak}")
        if not tail:
            print("FAIL: the recording ends before the sound should have stopped")
            ok = False
        elif peak > NOISE:
            print("FAIL: the sound goes on after it was stopped")
            ok = False
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
