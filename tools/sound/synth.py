#!/usr/bin/env python3
"""A small synthesiser for the game's sounds (Python 3 standard library only).

Sounds are lists of float samples in -1..1 at 44.1 kHz, mono. Recipes live in assets/sounds/*.py: each
module has a table RECIPES mapping a sound file name ("Tap Button.mp3") to a function of no arguments that
returns the samples. Every random choice comes from a seeded generator, so a build gives the same sound
every time.

Loops: a looping sound is built "circularly": notes and grains that run past the end wrap round to the
start, and filters are run over two periods so that their state at the start equals their state at the
end. The last sample then leads smoothly into the first. The MP3 encoder adds silence before and after
the samples, but it records how much in the file's header, and the decoder of the game's mixer (mpg123)
drops it again, so the decoded loop has exactly the samples written here.

Usage: synth.py --out FILE.wav --name "Sound name.mp3" RECIPE.py [RECIPE.py ...]
"""

import argparse
import importlib.util
import math
import os
import random
import struct
import sys
import wave

SR = 44100
TAU = 2.0 * math.pi


def samples(seconds):
    return int(round(seconds * SR))


def silence(seconds):
    return [0.0] * samples(seconds)


# ---- Oscillators -------------------------------------------------------------------------------------------

def tone(freq, dur, partials=((1.0, 1.0),), attack=0.005, decay=None, release=0.01, end_freq=None,
         vibrato=0.0, vibrato_rate=5.0):
    """A soft tone: a sum of sine partials (multiple of freq, amplitude) with an attack ramp, an optional
    exponential decay (time constant in seconds) and a release ramp at the end. end_freq glides the pitch
    exponentially over the length."""
    n = samples(dur)
    out = [0.0] * n
    if n == 0:
        return out
    na = max(1, samples(attack))
    nr = max(1, samples(release))
    glide = math.log(end_freq / freq) / n if end_freq else 0.0
    phase = 0.0
    sin = math.sin
    exp = math.exp
    kdec = -1.0 / (decay * SR) if decay else 0.0
    for i in range(n):
        f = freq * exp(glide * i) if glide else freq
        if vibrato:
            f *= 1.0 + vibrato * sin(TAU * vibrato_rate * i / SR)
        phase += TAU * f / SR
        v = 0.0
        for mult, amp in partials:
            v += amp * sin(phase * mult)
        env = exp(kdec * i) if kdec else 1.0
        if i < na:
            env *= i / na
        if i >= n - nr:
            env *= (n - i) / nr
        out[i] = v * env
    return out


def noise(dur, rng):
    g = rng.uniform
    return [g(-1.0, 1.0) for _ in range(samples(dur))]


def burst(dur, rng, decay, attack=0.0005):
    """A short noise grain with a fast attack and an exponential decay."""
    n = samples(dur)
    na = max(1, samples(attack))
    kdec = -1.0 / (decay * SR)
    exp = math.exp
    g = rng.uniform
    return [g(-1.0, 1.0) * exp(kdec * i) * min(1.0, i / na) for i in range(n)]


def bubble(freq, dur, rise=1.8, decay=0.03):
    """A liquid bubble: a sine whose pitch rises as it decays."""
    return tone(freq, dur, attack=0.002, decay=decay, release=0.004, end_freq=freq * rise)


# ---- Filters -----------------------------------------------------------------------------------------------

def lowpass(x, cutoff):
    """One-pole low-pass (gentle, 6 dB per octave)."""
    a = 1.0 - math.exp(-TAU * cutoff / SR)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lo = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lo)]


def _biquad(x, b0, b1, b2, a1, a2):
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return out


def lowpass2(x, cutoff, q=0.707):
    """Two-pole low-pass (12 dB per octave)."""
    w = TAU * cutoff / SR
    alpha = math.sin(w) / (2 * q)
    cw = math.cos(w)
    a0 = 1 + alpha
    return _biquad(x, (1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0)


def bandpass(x, centre, q=1.0):
    """Two-pole band-pass with a peak gain of one."""
    w = TAU * centre / SR
    alpha = math.sin(w) / (2 * q)
    cw = math.cos(w)
    a0 = 1 + alpha
    return _biquad(x, alpha / a0, 0.0, -alpha / a0, -2 * cw / a0, (1 - alpha) / a0)


def periodic(filter_fn, x, *args):
    """Runs a filter over two periods of a loop and keeps the second, so the loop stays seamless."""
    n = len(x)
    return filter_fn(x + x, *args)[n:]


def loop_noise(seconds, rng, centre, q, cutoff):
    """Band-passed, then low-passed noise that loops seamlessly: the bed of a sizzle or a rush of water."""
    x = periodic(bandpass, noise(seconds, rng), centre, q)
    return periodic(lowpass2, x, cutoff)


def echo(x, delay, feedback, circular=False):
    """A feedback delay line (y[n] = x[n] + feedback * y[n - delay])."""
    d = samples(delay)
    n = len(x)
    y = list(x)
    passes = 2 if circular else 1
    for p in range(passes):
        for i in range(n):
            j = i - d
            if j >= 0:
                y[i] = x[i] + feedback * y[j]
            elif circular:
                y[i] = x[i] + feedback * y[j + n]
    return y


# ---- Mixing and levels -------------------------------------------------------------------------------------

def mix_into(dst, src, at, gain=1.0, wrap=False):
    """Adds src into dst from sample `at` on. With wrap, what runs past the end continues at the start."""
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += gain * v
    return dst


def scale(x, gain):
    return [v * gain for v in x]


def envelope(x, points):
    """Multiplies by a piecewise-linear envelope given as (seconds, level) points."""
    out = list(x)
    pts = [(samples(t), lv) for t, lv in points]
    for i in range(len(out)):
        if i <= pts[0][0]:
            lv = pts[0][1]
        elif i >= pts[-1][0]:
            lv = pts[-1][1]
        else:
            for (s0, l0), (s1, l1) in zip(pts, pts[1:]):
                if s0 <= i < s1:
                    lv = l0 + (l1 - l0) * (i - s0) / max(1, s1 - s0)
                    break
        out[i] *= lv
    return out


def fade_out(x, seconds):
    n = len(x)
    k = min(n, samples(seconds))
    out = list(x)
    for i in range(k):
        out[n - k + i] *= 1.0 - (i + 1) / k
    return out


def peak(x):
    return max(abs(v) for v in x) if x else 0.0


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def db(v):
    return 20.0 * math.log10(v) if v > 0 else -120.0


def normalise_peak(x, dbfs):
    p = peak(x)
    return scale(x, 10 ** (dbfs / 20.0) / p) if p > 0 else x


def normalise_rms(x, dbfs):
    r = rms(x)
    return scale(x, 10 ** (dbfs / 20.0) / r) if r > 0 else x


def remove_dc(x):
    m = sum(x) / len(x)
    return [v - m for v in x]


# ---- Notes -------------------------------------------------------------------------------------------------

_NOTE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note(name):
    """Frequency of a note name such as "A4", "F#3" or "Bb2"."""
    letter, rest = name[0], name[1:]
    semis = _NOTE[letter]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12.0)


# ---- Output ------------------------------------------------------------------------------------------------

def write_wav(path, x):
    clipped = [max(-1.0, min(1.0, v)) for v in x]
    data = struct.pack("<%dh" % len(clipped), *(int(round(v * 32767)) for v in clipped))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data)


def _load(path):
    name = os.path.splitext(os.path.basename(path))[0]
    spec = importlib.util.spec_from_file_location("recipe_" + name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    ap = argparse.ArgumentParser(description="Synthesise one sound of the game from its recipe.")
    ap.add_argument("--out", required=True, help="WAV file to write (16-bit mono 44.1 kHz)")
    ap.add_argument("--name", required=True, help="sound file name as the game names it")
    ap.add_argument("recipes", nargs="+", help="recipe modules (assets/sounds/*.py)")
    args = ap.parse_args(argv)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    for path in args.recipes:
        table = getattr(_load(path), "RECIPES", {})
        if args.name in table:
            x = table[args.name]()
            if not x or peak(x) == 0.0:
                sys.exit("synth.py: recipe for '%s' in %s gave silence" % (args.name, path))
            write_wav(args.out, x)
            return 0
    sys.exit("synth.py: no recipe for '%s' in %s" % (args.name, ", ".join(args.recipes)))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
