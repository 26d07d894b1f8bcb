"""Recipe of the background music: a gentle, cheerful tune in C major that loops without a seam.

16 bars of 4/4 at 100 beats a minute (38.4 s). A soft mallet melody over broken chords and a round bass,
with a light shaker on the off-beats. Notes ring on past the end of the loop and wrap round into its
start, and the echo runs over two periods, so the last sample leads straight into the first. The loop is
levelled well below the effects (RMS -26 dBFS) so taps and sparkles stand out over it.
"""

import random

from synth import (burst, echo, highpass, lowpass, lowpass2, mix_into, normalise_rms, note, periodic,
                   remove_dc, samples, tone)

BPM = 100
BEAT = 60.0 / BPM
BARS = 16
LOOP_SECONDS = BARS * 4 * BEAT
MUSIC_RMS_DBFS = -26.0

# One chord per bar (two in bar 7): root, third, fifth.
CHORDS = [
    ["C"], ["Am"], ["F"], ["G"], ["C"], ["Am"], ["F", "G"], ["C"],
    ["F"], ["G"], ["Em"], ["Am"], ["F"], ["G"], ["C"], ["G"],
]
TRIADS = {
    "C": ("C", "E", "G"), "Am": ("A", "C", "E"), "F": ("F", "A", "C"),
    "G": ("G", "B", "D"), "Em": ("E", "G", "B"),
}

# Melody: per bar, (beat, note, beats). Stays between E4 and E5.
MELODY = [
    [(0, "E4", 1), (1, "G4", 1), (2, "C5", 1.5), (3.5, "G4", 0.5)],
    [(0, "A4", 1), (1, "C5", 0.5), (1.5, "A4", 0.5), (2, "E4", 2)],
    [(0, "F4", 1), (1, "A4", 1), (2, "C5", 1), (3, "A4", 1)],
    [(0, "G4", 1.5), (1.5, "A4", 0.5), (2, "B4", 1), (3, "D5", 1)],
    [(0, "E5", 1), (1, "D5", 0.5), (1.5, "C5", 0.5), (2, "G4", 1), (3, "E4", 1)],
    [(0, "A4", 1), (1, "C5", 1), (2, "E5", 2)],
    [(0, "D5", 1), (1, "C5", 1), (2, "B4", 1), (3, "D5", 1)],
    [(0, "C5", 3)],
    [(0, "A4", 0.5), (0.5, "C5", 0.5), (1, "A4", 1), (2, "F4", 2)],
    [(0, "B4", 0.5), (0.5, "D5", 0.5), (1, "B4", 1), (2, "G4", 2)],
    [(0, "G4", 1), (1, "B4", 1), (2, "E5", 1.5), (3.5, "D5", 0.5)],
    [(0, "C5", 1), (1, "A4", 1), (2, "E4", 2)],
    [(0, "F4", 1), (1, "A4", 1), (2, "C5", 1), (3, "D5", 1)],
    [(0, "D5", 1.5), (1.5, "B4", 0.5), (2, "G4", 2)],
    [(0, "E4", 0.5), (0.5, "G4", 0.5), (1, "C5", 1), (2, "E5", 1), (3, "C5", 1)],
    [(0, "D5", 1), (1, "B4", 1), (2, "G4", 1)],
]

MALLET = ((1.0, 1.0), (2.0, 0.2), (3.0, 0.04))
SOFT = ((1.0, 1.0), (2.0, 0.08))

_cache = {}


def voice(freq, beats, partials, decay, gain):
    """A note that rings for its length plus a tail, cached since the tune repeats its notes."""
    key = (round(freq, 3), beats, partials, decay)
    if key not in _cache:
        _cache[key] = tone(freq, beats * BEAT + 0.6, partials=partials, attack=0.01, decay=decay, release=0.3)
    return [v * gain for v in _cache[key]]


def at(bar, beat):
    return samples((bar * 4 + beat) * BEAT)


def chords_of(bar):
    names = CHORDS[bar]
    per = 4 / len(names)
    return [(i * per, per, TRIADS[n]) for i, n in enumerate(names)]


def music():
    n = samples(LOOP_SECONDS)
    out = [0.0] * n
    rng = random.Random(41)
    for bar in range(BARS):
        for beat, name, beats in MELODY[bar]:
            mix_into(out, voice(note(name), beats, MALLET, 0.45, 0.5), at(bar, beat), wrap=True)
        for start, length, (root, third, fifth) in chords_of(bar):
            # Broken chord in eighths: root, fifth, third above, fifth.
            pattern = [root + "3", fifth + "3", third + "4", fifth + "3"]
            steps = int(length * 2)
            for k in range(steps):
                name = pattern[k % 4]
                mix_into(out, voice(note(name), 0.5, SOFT, 0.3, 0.16), at(bar, start + k * 0.5), wrap=True)
            # Bass: root on the chord's first beat, fifth two beats later.
            mix_into(out, voice(note(root + "2"), 1.5, SOFT, 0.35, 0.45), at(bar, start), wrap=True)
            if length >= 4:
                mix_into(out, voice(note(fifth + "2"), 1.5, SOFT, 0.35, 0.35), at(bar, start + 2), wrap=True)
        for k in range(4):
            shaker = lowpass2(highpass(burst(0.05, rng, 0.012), 1500), 5000)
            mix_into(out, shaker, at(bar, k + 0.5), 0.05, wrap=True)
    out = echo(out, 3 * BEAT / 4, 0.22, circular=True)
    out = periodic(lowpass, out, 4000)
    return normalise_rms(remove_dc(out), MUSIC_RMS_DBFS)


RECIPES = {"background.mp3": music}
