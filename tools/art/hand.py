"""The helping hand that shows a child what to do next, and the ripple under its fingertip.

A round, friendly cartoon hand in the game's style (brown outline, one soft gradient, one
highlight), the index finger up and a little to the left, the other fingers curled, a sky-blue cuff.
The game places the image by its fingertip: (0.27, 0.95) of the image from the lower left, so the
fingertip lies at (W * 0.27, H * 0.05) from the top left here.
"""

from svglib import OUTLINE, SKY, WHITE, dark, f, light

SKIN = "#ffd2a8"
HAND_W, HAND_H = 170, 180
TIP = (HAND_W * 0.27, HAND_H * 0.05)  # where the fingertip touches
TILT = -16  # degrees: the finger leans left, the cuff goes down to the right


def hand(s):
    tx, ty = TIP
    # Drawn upright with the fingertip at (0, 0), then leant about the fingertip.
    s.group("translate(%s %s) rotate(%s)" % (f(tx), f(ty + 3), f(TILT)))
    # Soft shadow on the screen below the hand, so it reads as hovering over the picture.
    s.ellipse(36, 166, 38, 6, fill=OUTLINE, stroke=False, opacity=0.16)
    # Cuff.
    s.rect(-2, 128, 78, 34, 12, fill=s.grad(SKY, 0.35, 0.2))
    s.path("M4,140 L70,140", stroke=light(SKY, 0.5), sw=4, opacity=0.8)
    # Palm and curled fingers: one rounded fist.
    fist = ("M-12,60 C-14,46 0,42 12,44 L64,46 C86,46 92,58 90,76 L88,102 C86,126 70,138 48,138 "
            "L16,138 C-4,138 -15,124 -15,104Z")
    s.path(fist, fill=s.grad(SKIN, 0.3, 0.12))
    # Knuckle creases of the three curled fingers.
    for x in (30, 48, 66):
        s.path("M%s,50 C%s,62 %s,70 %s,76" % (f(x), f(x + 2), f(x + 2), f(x - 1)), stroke=dark(SKIN, 0.35),
               sw=3.5)
    s.path("M14,80 C34,84 60,84 84,80", stroke=dark(SKIN, 0.3), sw=3.5)
    # Thumb across the front of the fist.
    s.path("M-13,88 C-8,78 10,78 30,86 C42,91 44,102 34,106 C22,110 4,106 -10,106Z",
           fill=s.grad(SKIN, 0.35, 0.1))
    # The pointing finger.
    s.path("M-13,60 L-13,10 C-13,-4 13,-4 13,10 L13,50", fill=s.grad(SKIN, 0.35, 0.12))
    s.path("M-6,4 C-4,0 4,0 6,4 L5,12 C2,14 -2,14 -5,12Z", fill=light(SKIN, 0.55), stroke=dark(SKIN, 0.25),
           sw=2)
    s.path("M-8,36 C-3,38 3,38 8,36", stroke=dark(SKIN, 0.3), sw=3)
    s.shine(-5, 24, 3.5, 10, rot=0, opacity=0.6)
    s.shine(6, 70, 12, 7, rot=-20, opacity=0.45)
    s.end()


def ring(s):
    # A ripple where the finger touches: white with a soft brown edge, so it shows on light walls.
    s.circle(60, 60, 50, fill=None, stroke=OUTLINE, sw=11, opacity=0.35)
    s.circle(60, 60, 50, fill=None, stroke=WHITE, sw=7)


def register(image):
    """Adds the hand's pictures to the game's image table (make_images.image)."""
    image("Hint_Hand", HAND_W, HAND_H)(hand)
    image("Hint_Ring", 120, 120)(ring)
