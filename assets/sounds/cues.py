"""Recipes of the game's soft cues: sounds that answer a child without announcing anything.

They sit well under the effects (whose peaks are at -3 dBFS once encoded): a cue peaks at -10 dBFS
once encoded, the source levelled 0.45 dB higher for the encoder's loss. Listed in
assets/manifest/soft-sounds.txt, apart from the effects of sounds.txt.
"""

from synth import fade_out, mix_into, normalise_peak, note, remove_dc, samples, silence, tone

CUE_PEAK_DBFS = -9.55

# A rounded wooden wobble: fundamental, a little octave.
WOBBLE = ((1.0, 1.0), (2.0, 0.15))


def wiggle():
    # "Boing-oing": a soft low wobble that bends down and back, a tiny shake of the item touched too
    # early. Low and short, so a row of them never grows tiresome.
    x = silence(0.36)
    mix_into(x, tone(note("A4"), 0.16, partials=WOBBLE, attack=0.008, decay=0.07, end_freq=note("E4"),
                     vibrato=0.03, vibrato_rate=18), 0, 1.0)
    mix_into(x, tone(note("E4"), 0.2, partials=WOBBLE, attack=0.01, decay=0.07, end_freq=note("G4"),
                     vibrato=0.03, vibrato_rate=18), samples(0.13), 0.75)
    return normalise_peak(fade_out(remove_dc(x), 0.03), CUE_PEAK_DBFS)


RECIPES = {
    "Wiggle.mp3": wiggle,
}
