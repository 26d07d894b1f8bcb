"""Recipes of the game's sound effects.

Soft and friendly for small ears: sine tones with few, quiet partials, noise always low-passed, no tone
above about 1.3 kHz carries much energy. Every effect peaks at -3 dBFS once encoded: the MP3 comes out about
0.45 dB under its source, so the source is levelled to -2.55 dBFS.
"""

import math
import random

from synth import (SR, bandpass, bubble, burst, envelope, fade_out, highpass, loop_noise, lowpass, lowpass2,
                   mix_into, noise, normalise_peak, note, periodic, remove_dc, samples, silence, tone)

EFFECT_PEAK_DBFS = -2.55

# Soft mallet: a strong fundamental, a little octave and a trace of the twelfth.
MALLET = ((1.0, 1.0), (2.0, 0.22), (3.0, 0.05))
# Small bell: a touch of the inharmonic partial of a bell, kept quiet so it shimmers without ringing sharp.
BELL = ((1.0, 1.0), (2.0, 0.18), (2.76, 0.06))


def finish(x, tail=0.01):
    return normalise_peak(fade_out(remove_dc(x), tail), EFFECT_PEAK_DBFS)


def tap_button():
    # A round "bloop" that rises a fifth: the touch of a control.
    x = tone(500, 0.2, partials=((1.0, 1.0), (2.0, 0.12)), attack=0.004, decay=0.05, end_freq=760)
    return finish(x)


def tap_item():
    # A woody "tok" for touching food or a tool.
    x = tone(520, 0.18, partials=((1.0, 1.0), (3.9, 0.08)), attack=0.002, decay=0.035)
    mix_into(x, tone(260, 0.18, attack=0.002, decay=0.05), 0, 0.6)
    rng = random.Random(2)
    mix_into(x, lowpass2(burst(0.01, rng, 0.002), 2200), 0, 0.3)
    return finish(x)


def lever_click():
    # One soft ratchet click of the toaster lever (repeats every 0.3 s while dragging).
    rng = random.Random(3)
    x = silence(0.1)
    mix_into(x, lowpass2(burst(0.03, rng, 0.004), 1800), 0, 1.0)
    mix_into(x, tone(700, 0.05, attack=0.001, decay=0.012), 0, 0.5)
    mix_into(x, lowpass2(burst(0.02, rng, 0.003), 1400), samples(0.035), 0.45)
    return finish(x)


def arpeggio(names, spacing, length, decay, gain_step=0.0):
    x = silence(length)
    for i, name in enumerate(names):
        at = samples(i * spacing)
        t = tone(note(name), length - i * spacing, partials=BELL, attack=0.004, decay=decay)
        mix_into(x, t, at, 1.0 - gain_step * i)
    return x


def sparkle_step():
    # A quick rising twinkle: a step of the recipe is done.
    x = arpeggio(["C5", "E5", "G5", "C6"], 0.06, 1.0, 0.18, gain_step=0.08)
    return finish(lowpass(x, 3500), 0.05)


def sparkle_complete():
    # A happy flourish: a run up two octaves, then a warm chord that shimmers away.
    run = ["G4", "C5", "E5", "G5", "A5", "C6"]
    x = arpeggio(run, 0.07, 2.2, 0.25, gain_step=0.05)
    chord_at = 0.45
    for name in ["C5", "E5", "G5"]:
        t = tone(note(name), 2.2 - chord_at, partials=MALLET, attack=0.02, decay=0.7, vibrato=0.003)
        mix_into(x, t, samples(chord_at), 0.45)
    return finish(lowpass(x, 3500), 0.1)


def next_click():
    # Two rising notes: "on to the next!"
    x = silence(0.5)
    mix_into(x, tone(note("C5"), 0.4, partials=MALLET, attack=0.003, decay=0.09), 0, 0.9)
    mix_into(x, tone(note("G5"), 0.41, partials=MALLET, attack=0.003, decay=0.12), samples(0.09), 1.0)
    return finish(x, 0.03)


def stove_start():
    # The gas knob: three soft ignition ticks, then the flame catches with a low "whoomph".
    rng = random.Random(5)
    x = silence(1.3)
    for t in (0.0, 0.11, 0.22):
        tick = lowpass2(burst(0.03, rng, 0.003), 2500)
        mix_into(tick, tone(1100, 0.02, attack=0.0005, decay=0.004), 0, 0.25)
        mix_into(x, tick, samples(t), 0.5)
    flame = lowpass2(noise(1.0, rng), 500)
    flame = envelope(flame, [(0.0, 0.0), (0.12, 1.0), (0.35, 0.7), (1.0, 0.0)])
    mix_into(x, flame, samples(0.28), 2.2)
    mix_into(x, tone(90, 0.6, attack=0.05, decay=0.25, end_freq=70), samples(0.28), 0.35)
    return finish(x, 0.05)


FRY_LOOP_SECONDS = 4.0


def frying_loop():
    # Oil sizzling in the pan: a soft hiss that breathes, with little pops scattered over it. Built as a
    # loop (wrapped grains, filters run over two periods, a breathing rate with whole cycles per loop).
    rng = random.Random(7)
    n = samples(FRY_LOOP_SECONDS)
    hiss = loop_noise(FRY_LOOP_SECONDS, rng, 2000, 0.6, 3500)
    breathe = [1.0 + 0.25 * _sin_cycles(i, n, 2) + 0.12 * _sin_cycles(i, n, 7) for i in range(n)]
    x = [h * b * 0.5 for h, b in zip(hiss, breathe)]
    pops = [0.0] * n
    for _ in range(int(45 * FRY_LOOP_SECONDS)):
        at = rng.randrange(n)
        grain = burst(rng.uniform(0.004, 0.012), rng, rng.uniform(0.0015, 0.004))
        mix_into(pops, grain, at, rng.uniform(0.2, 1.0), wrap=True)
    pops = periodic(bandpass, pops, 1800, 0.8)
    mix_into(x, pops, 0, 1.3)
    return normalise_peak(remove_dc(x), EFFECT_PEAK_DBFS)


def _sin_cycles(i, n, cycles):
    return math.sin(2 * math.pi * cycles * i / n)


def rub():
    # Sauce squeezed and rubbed (also the oil's pour): soft wet swishes back and forth and a few squelches.
    rng = random.Random(11)
    length = 3.6
    swish = lowpass2(bandpass(noise(length, rng), 900, 0.9), 2000)
    n = len(swish)
    strokes = [abs(math.sin(math.pi * 2.5 * i / SR)) ** 1.5 for i in range(n)]
    x = [s * k for s, k in zip(swish, strokes)]
    for _ in range(14):
        at = samples(rng.uniform(0.05, length - 0.3))
        mix_into(x, bubble(rng.uniform(140, 260), 0.08, rise=1.5, decay=0.025), at, rng.uniform(0.15, 0.3))
    x = envelope(x, [(0.0, 0.0), (0.12, 1.0), (length - 0.6, 1.0), (length, 0.0)])
    return finish(x, 0.02)


def egg_drop():
    # The shell cracks, the egg plops into the hot pan and sizzles for a moment.
    rng = random.Random(13)
    x = silence(1.0)
    for t in (0.0, 0.018, 0.03, 0.05):
        mix_into(x, lowpass2(burst(0.02, rng, 0.003), 2600), samples(t), rng.uniform(0.4, 0.7))
    plop = tone(220, 0.16, attack=0.002, decay=0.05, end_freq=90)
    mix_into(x, plop, samples(0.09), 1.0)
    sizzle = lowpass2(bandpass(noise(0.8, rng), 2500, 0.6), 4000)
    sizzle = envelope(sizzle, [(0.0, 0.0), (0.05, 1.0), (0.8, 0.0)])
    mix_into(x, sizzle, samples(0.15), 0.35)
    return finish(x, 0.03)


def put_down():
    # A soft, friendly thud: something set down in the pan or on the bread.
    rng = random.Random(17)
    x = tone(170, 0.3, attack=0.002, decay=0.07, end_freq=75)
    mix_into(x, lowpass2(burst(0.03, rng, 0.006), 1200), 0, 0.5)
    mix_into(x, tone(420, 0.06, attack=0.001, decay=0.012), 0, 0.15)
    return finish(x, 0.03)


def salt_shake():
    # The shaker flicks: a few clusters of fine grains, softened so they patter rather than hiss.
    rng = random.Random(19)
    x = silence(0.8)
    for t, g in ((0.0, 1.0), (0.1, 0.8), (0.22, 0.55)):
        for _ in range(40):
            at = samples(t + rng.uniform(0.0, 0.07))
            mix_into(x, burst(0.006, rng, 0.0012), at, g * rng.uniform(0.3, 1.0))
    for _ in range(50):
        at = samples(rng.uniform(0.1, 0.7))
        mix_into(x, burst(0.004, rng, 0.001), at, rng.uniform(0.05, 0.2))
    x = lowpass2(highpass(x, 800), 4000)
    return finish(x, 0.03)


def toaster():
    # The lever goes down with a clunk, the timer ticks while the bread toasts, then it pops up with a "ding".
    rng = random.Random(23)
    length = 5.0
    x = silence(length)
    clunk = tone(120, 0.25, attack=0.002, decay=0.06, end_freq=80)
    mix_into(clunk, lowpass2(burst(0.05, rng, 0.01), 1500), 0, 0.7)
    mix_into(x, clunk, 0, 1.0)
    t = 0.35
    while t < 3.9:
        tick = tone(1000, 0.02, attack=0.0005, decay=0.004)
        mix_into(tick, lowpass2(burst(0.015, rng, 0.002), 2000), 0, 0.4)
        mix_into(x, tick, samples(t), 0.16)
        t += 0.25
    hum = tone(100, 3.7, partials=((1.0, 1.0), (2.0, 0.3)), attack=0.3, release=0.3)
    mix_into(x, hum, samples(0.2), 0.05)
    pop_at = 4.0
    spring = tone(260, 0.15, attack=0.002, decay=0.05, end_freq=600)
    mix_into(spring, lowpass2(burst(0.04, rng, 0.008), 1800), 0, 0.6)
    mix_into(x, spring, samples(pop_at), 0.9)
    ding = tone(note("A5"), length - pop_at - 0.05, partials=BELL, attack=0.003, decay=0.3)
    mix_into(x, ding, samples(pop_at + 0.05), 0.6)
    return finish(x, 0.05)


FILL_LOOP_SECONDS = 1.65


def drink_fill():
    # Juice running into the glass: a soft rush with bubbles gurgling in it. Exactly 1.65 s, seamless: it
    # restarts every 1.65 s while pouring and loops while the child drinks.
    rng = random.Random(29)
    n = samples(FILL_LOOP_SECONDS)
    rush = loop_noise(FILL_LOOP_SECONDS, rng, 700, 0.7, 1600)
    x = [r * (0.55 + 0.12 * _sin_cycles(i, n, 3)) for i, r in enumerate(rush)]
    for _ in range(int(22 * FILL_LOOP_SECONDS)):
        at = rng.randrange(n)
        b = bubble(rng.uniform(280, 650), rng.uniform(0.03, 0.06), rise=rng.uniform(1.3, 1.9),
                   decay=rng.uniform(0.01, 0.02))
        mix_into(x, b, at, rng.uniform(0.15, 0.45), wrap=True)
    return normalise_peak(remove_dc(x), EFFECT_PEAK_DBFS)


def eating():
    # "Munch munch": two crunchy bites, crisp but soft, with a low chew under them.
    rng = random.Random(31)
    x = silence(0.55)
    for t, g in ((0.0, 1.0), (0.24, 0.8)):
        for _ in range(28):
            at = samples(t + rng.uniform(0.0, 0.11))
            mix_into(x, burst(rng.uniform(0.006, 0.015), rng, rng.uniform(0.0015, 0.004)), at,
                     g * rng.uniform(0.3, 1.0))
        mix_into(x, tone(150, 0.12, attack=0.005, decay=0.04, end_freq=110), samples(t), 0.5 * g)
    x = lowpass2(highpass(x, 200), 2800)
    return finish(x, 0.03)


RECIPES = {
    "Tap Button.mp3": tap_button,
    "Tap Button2.mp3": tap_item,
    "Tap Button3.mp3": lever_click,
    "Sparkle4.mp3": sparkle_step,
    "Sparkle9.mp3": sparkle_complete,
    "nextClick.mp3": next_click,
    "Stove start sound.mp3": stove_start,
    "Fried sound.mp3": frying_loop,
    "Rub Sound5.mp3": rub,
    "Egg drop sound.mp3": egg_drop,
    "PutSound.mp3": put_down,
    "salt drop sound.mp3": salt_shake,
    "Bread in toster sound.mp3": toaster,
    "drink fill sound.mp3": drink_fill,
    "eating.mp3": eating,
}
