"""Food, dishes and tableware, each drawn centred on (0, 0) at its own size so that the same
food looks the same raw, cooked, finished, on a level board and falling on the loading screen."""

import math

from svglib import (BERRY, BLUEBERRY, CREAM, CRUST, DARK, LEAF, LIME, MEAT_COOKED, MEAT_RAW, MINT,
                    MUSTARD, ORANGE, OUTLINE, PINK, SKY, STROKE, TOAST, TOMATO, WHITE, WOOD, YOLK,
                    blob, dark, f, light, mix, scallop, smooth_closed, smooth_open, star_points)


def place(s, fn, x, y, k=1.0, rot=0.0, sx=None, sy=None, **kw):
    """Draws fn centred at (x, y), scaled by k (or sx, sy) and rotated by rot degrees."""
    sx = k if sx is None else sx
    sy = k if sy is None else sy
    s.group("translate(%s %s) rotate(%s) scale(%s %s)" % (f(x), f(y), f(rot), f(sx), f(sy)))
    fn(s, **kw)
    s.end()


# ---- eggs -------------------------------------------------------------------------------------------
EGG_D = "M0,-56 C30,-56 44,-12 44,14 C44,40 24,56 0,56 C-24,56 -44,40 -44,14 C-44,-12 -30,-56 0,-56Z"


def egg_whole(s, shadow=True):
    if shadow:
        s.shadow(6, 54, 36, 6, soft=2)
    s.path(EGG_D, fill=s.grad("#fbe9d0", 0.6, 0.12))
    s.shine(-18, -26, 9, 17, rot=20)


def egg_cracked(s):
    """The egg with a zig-zag crack and the top lifted a little, yolk showing in the gap."""
    s.shadow(6, 54, 36, 6, soft=2)
    crack = [(-44, 4), (-30, -6), (-20, 6), (-8, -6), (4, 6), (16, -6), (28, 6), (44, 2)]
    # lower shell
    low = "M-44,4 " + " ".join("L%s,%s" % (f(x), f(y)) for x, y in crack[1:]) + \
          " C44,40 24,56 0,56 C-24,56 -44,40 -44,4Z"
    s.ellipse(0, 2, 38, 9, fill=YOLK, stroke=True, sw=3)
    s.path(low, fill=s.grad("#fbe9d0", 0.6, 0.12))
    # upper shell, lifted and tilted
    s.group("translate(4 -9) rotate(-10)")
    up = "M-44,4 C-44,-14 -30,-56 0,-56 C30,-56 44,-14 44,2 " + " ".join(
        "L%s,%s" % (f(x), f(y)) for x, y in reversed(crack[:-1])) + "Z"
    s.path(up, fill=s.grad("#fbe9d0", 0.6, 0.12))
    s.shine(-18, -30, 8, 14, rot=20)
    s.end()
    # a drip of white running out of the crack
    s.path("M10,4 C12,16 6,24 10,30 C14,24 16,14 18,6Z", fill="#fffdf6", sw=3)


def egg_shells(s):
    """The empty shell, two halves left on the plate."""
    s.shadow(3, 50, 40, 6, soft=2)
    for dx, rot, flip in ((-15, -14, 1), (16, 12, -1)):
        s.group("translate(%d 24) rotate(%d)" % (dx, rot))
        jag = " ".join("L%s,%s" % (f(-30 + 10 * i), f(-10 if i % 2 else -20)) for i in range(7))
        d = "M-30,-16 " + jag + " L30,-16 C30,10 18,26 0,26 C-18,26 -30,10 -30,-16Z"
        s.path(d, fill=s.grad("#fbe9d0", 0.5, 0.15))
        s.path("M-24,-14 " + jag.replace("L-30", "L-24") + " L24,-14", fill="#f1d7b4", stroke=False, opacity=0.7)
        s.shine(-14 * flip, 4, 5, 10, rot=10)
        s.end()


def _white_shape():
    return blob(0, 0, 108, 60, n=12, wobble=0.09, seed=3)


def egg_raw_in_pan(s):
    """A freshly broken egg: runny, glassy white and a round glossy yolk."""
    s.path(smooth_closed(_white_shape()), fill="#fffaf0", stroke="#caa98a", sw=4, opacity=0.88)
    s.shine(-50, -24, 26, 10, rot=-8, opacity=0.6)
    s.ellipse(-6, -6, 40, 31, fill=s.grad(YOLK, 0.3, 0.15))
    s.shine(-20, -18, 13, 8, rot=-25, opacity=0.8)


def egg_fried(s):
    """The fried egg: firm white with a golden, crisp edge and a glossy yolk."""
    s.path(smooth_closed(_white_shape()), fill=s.radial(
        [(0, "#ffffff", 1), (0.72, "#fffaf0", 1), (0.9, "#f4cf8a", 1), (1, "#d89543", 1)]))
    s.path(smooth_closed(blob(0, 0, 108, 60, n=12, wobble=0.09, seed=3)), fill=None)
    s.shine(-56, -26, 22, 8, rot=-8, opacity=0.7)
    s.ellipse(-6, -6, 36, 28, fill=s.grad("#ffa412", 0.35, 0.18))
    s.shine(-19, -17, 12, 7, rot=-25, opacity=0.85)


# ---- meat -------------------------------------------------------------------------------------------
STEAK = [(-84, -10), (-70, -40), (-30, -50), (10, -44), (50, -52), (82, -30), (88, 4), (70, 36),
         (30, 48), (-14, 44), (-56, 46), (-84, 24)]


def _steak_inner():
    return [(x * 0.84 + 2, y * 0.8 + 2) for x, y in STEAK]


def steak_raw(s, shadow=False):
    if shadow:
        s.shadow(6, 40, 86, 16)
    s.path(smooth_closed(STEAK), fill=s.grad("#fff0e8", 0.4, 0.15))
    s.path(smooth_closed(_steak_inner()), fill=s.grad(MEAT_RAW, 0.25, 0.2), sw=3)
    for d in ("M-50,-10 C-30,-20 -10,0 10,-12", "M0,18 C20,8 30,24 52,10", "M-40,20 C-30,14 -20,26 -8,18"):
        s.path(d, stroke="#ffe4e0", sw=4, opacity=0.85)
    s.shine(-44, -26, 22, 8, rot=-12, opacity=0.45)


def steak_cooked(s, shadow=False):
    if shadow:
        s.shadow(6, 40, 86, 16)
    s.path(smooth_closed(STEAK), fill=s.grad("#c98a4c", 0.25, 0.25))
    s.path(smooth_closed(_steak_inner()), fill=s.grad(MEAT_COOKED, 0.25, 0.25), sw=3)
    clip = s.clip('<path d="%s"/>' % smooth_closed(_steak_inner()))
    s.group(clip=clip)
    for i in range(-3, 4):
        x = i * 30
        s.line([(x - 30, -50), (x + 30, 50)], color="#4a2210", sw=7, opacity=0.8)
    s.end()
    s.shine(-44, -24, 24, 8, rot=-12, opacity=0.5)


# ---- patty (level 3) ----------------------------------------------------------------------------------
def _patty(s, top, side, speck, marks):
    s.path("M-104,-8 L-104,10 C-104,42 -56,60 0,60 C56,60 104,42 104,10 L104,-8Z", fill=s.grad(side, 0.1, 0.25))
    s.ellipse(0, -8, 104, 48, fill=s.grad(top, 0.3, 0.2))
    for i in range(16):
        a = i * 2.4
        r = 20 + (i * 37) % 70
        s.circle(r * math.cos(a), -8 + r * 0.45 * math.sin(a), 3.5, fill=speck, stroke=False, opacity=0.8)
    if marks:
        clip = s.clip('<ellipse cx="0" cy="-8" rx="98" ry="42"/>')
        s.group(clip=clip)
        for i in range(-2, 3):
            s.line([(i * 44 - 30, -50), (i * 44 + 30, 34)], color="#4a2210", sw=8, opacity=0.75)
        s.end()
    s.shine(-50, -26, 28, 9, rot=-8, opacity=0.45)


def patty_raw(s):
    _patty(s, MEAT_RAW, "#c9505a", "#ffe2dc", False)


def patty_cooked(s):
    _patty(s, "#9a5428", "#6e3a1c", "#c98a55", True)


# ---- sausage (level 4) --------------------------------------------------------------------------------
SAUSAGE = ("M-128,-20 C-120,-34 -60,-36 0,-34 C60,-36 120,-34 128,-20 C146,-10 146,14 128,22 "
           "C120,34 60,34 0,32 C-60,34 -120,34 -128,22 C-146,14 -146,-10 -128,-20Z")


def sausage_raw(s):
    s.path(SAUSAGE, fill=s.grad(PINK, 0.3, 0.2))
    s.shine(-60, -20, 50, 6, rot=-2, opacity=0.55)


def sausage_cooked(s):
    s.path(SAUSAGE, fill=s.grad("#c4502e", 0.3, 0.3))
    for i in range(-3, 4):
        x = i * 36
        s.line([(x - 8, -20), (x + 8, 16)], color="#6b2412", sw=6, opacity=0.85)
    s.shine(-60, -22, 50, 6, rot=-2, opacity=0.55)


# ---- bread ----------------------------------------------------------------------------------------------
SLICE = ("M-88,84 L-88,-28 C-108,-52 -98,-90 -56,-90 C-34,-92 -14,-82 0,-74 C14,-82 34,-92 56,-90 "
         "C98,-90 108,-52 88,-28 L88,84 Q88,92 80,92 L-80,92 Q-88,92 -88,84Z")


def bread_slice(s, toasted=False):
    """An upright slice of bread, crust and crumb; toasted it turns golden brown."""
    crust = "#a8581f" if toasted else CRUST
    crumb = TOAST if toasted else "#ffe6ad"
    s.path(SLICE, fill=s.grad(crust, 0.25, 0.25))
    s.group("scale(0.84 0.84) translate(0 6)")
    s.path(SLICE, fill=s.grad(crumb, 0.35, 0.18) if toasted else s.grad(crumb, 0.4, 0.1), stroke=False)
    s.end()
    if toasted:
        for y in (-30, 10, 50):
            s.path("M-50,%d Q0,%d 50,%d" % (y, y - 10, y), stroke="#a8581f", sw=6, opacity=0.45)
    else:
        for x, y in ((-30, -20), (24, 10), (-10, 40), (40, -40), (-44, 56)):
            s.ellipse(x, y, 4, 2.5, fill="#e9c27c", stroke=False)
    s.shine(-48, -56, 20, 10, rot=-20, opacity=0.5)


def bread_flat(s, shadow=False):
    """A slice of bread lying flat, seen from above at a slant."""
    if shadow:
        s.shadow(10, 92, 150, 16)
    s.group("translate(0 10) scale(1.72 0.98)")
    s.path(SLICE, fill=dark(CRUST, 0.15), sw=3.5)
    s.end()
    s.group("scale(1.72 0.98)")
    s.path(SLICE, fill=s.grad(CRUST, 0.25, 0.2), sw=3.3)
    s.group("scale(0.86 0.84) translate(0 5)")
    s.path(SLICE, fill=s.grad("#ffe6ad", 0.45, 0.1), stroke=False)
    s.end()
    s.end()
    for x, y in ((-60, -20), (48, 10), (-10, 40), (80, -40), (-90, 50), (20, -55)):
        s.ellipse(x, y, 6, 3, fill="#e9c27c", stroke=False)
    s.shine(-90, -55, 36, 12, rot=-12, opacity=0.45)


def bun_back(s):
    """Lower bun: the back crust and the soft inside of a split hot-dog bun."""
    s.shadow(6, 58, 168, 8, soft=3)
    s.path("M-176,0 C-180,-46 -120,-60 0,-60 C120,-60 180,-46 176,0 C180,50 120,66 0,66 C-120,66 -180,50 -176,0Z",
           fill=s.grad("#e59a45", 0.3, 0.25))
    s.path("M-150,-6 C-150,-34 -100,-40 0,-40 C100,-40 150,-34 150,-6 C150,24 100,32 0,32 C-100,32 -150,24 -150,-6Z",
           fill=s.grad("#fff0c9", 0.3, 0.1), sw=3.5)
    s.shine(-110, -46, 40, 8, rot=-4, opacity=0.5)


def bun_front(s):
    """Upper bun: the front half that hides the lower part of the sausage."""
    s.path("M-176,10 C-150,30 -90,36 0,36 C90,36 150,30 176,10 C182,48 120,68 0,68 C-120,68 -182,48 -176,10Z",
           fill=s.grad("#e59a45", 0.35, 0.25))
    s.path("M-150,28 C-100,38 100,38 150,28", stroke="#fff0c9", sw=5, opacity=0.9)
    s.shine(-100, 44, 36, 6, rot=3, opacity=0.45)


# ---- sauces ----------------------------------------------------------------------------------------------
def zigzag(s, color, w=160, h=50, n=5, width=15):
    pts_ = []
    for i in range(n * 2 + 1):
        x = -w / 2 + w * i / (n * 2)
        y = -h / 2 if i % 2 == 0 else h / 2
        pts_.append((x, y))
    d = smooth_open(pts_, tension=0.9)
    s.path(d, stroke=OUTLINE, sw=width + 6)
    s.path(d, stroke=color, sw=width)
    s.path(d, stroke=light(color, 0.55), sw=3.5, opacity=0.8, extra=' transform="translate(-2 -3)"')


KETCHUP = "#d92d21"
MUSTARD_SAUCE = "#f2c21b"


# ---- salads and toppings ----------------------------------------------------------------------------------
def tomato_slice(s, r=42):
    s.circle(0, 0, r, fill=s.grad(TOMATO, 0.25, 0.2))
    s.circle(0, 0, r * 0.8, fill=s.grad("#f7685a", 0.3, 0.1), sw=3)
    for i in range(5):
        a = i * 2 * math.pi / 5 - math.pi / 2
        s.ellipse(r * 0.45 * math.cos(a), r * 0.45 * math.sin(a), r * 0.16, r * 0.24, fill="#fff1c8", sw=2.5,
                  extra=' transform="rotate(%s %s %s)"' % (f(math.degrees(a) + 90), f(r * 0.45 * math.cos(a)),
                                                           f(r * 0.45 * math.sin(a))))
    s.shine(-r * 0.45, -r * 0.5, r * 0.25, r * 0.12, rot=-35)


def olive_ring(s, r=22):
    """A green olive ring with its red filling: bright colours and a thick outline, so that it still
    reads as an olive at the small size it has in the topping list."""
    s.circle(0, 0, r, fill=s.grad("#7a9a2c", 0.35, 0.25), sw=5)
    s.circle(0, 0, r * 0.62, fill=s.grad("#c9d96a", 0.3, 0.15), sw=3)
    s.circle(0, 0, r * 0.38, fill=s.grad("#e8402e", 0.3, 0.2), sw=3)
    s.shine(-r * 0.5, -r * 0.55, r * 0.28, r * 0.12, rot=-40, opacity=0.75)


def cucumber_slice(s, r=36):
    s.circle(0, 0, r, fill=s.grad("#3f9a3a", 0.2, 0.2))
    s.circle(0, 0, r * 0.84, fill=s.grad("#d8f2a8", 0.3, 0.1), stroke=False)
    for i in range(8):
        a = i * math.pi / 4
        s.ellipse(r * 0.45 * math.cos(a), r * 0.45 * math.sin(a), 3, 4.5, fill="#f4fbe4", stroke="#9fcf6f", sw=1.5)
    s.shine(-r * 0.45, -r * 0.5, r * 0.25, r * 0.12, rot=-35)


def lettuce_leaf(s):
    pts_ = []
    for i in range(22):
        a = 2 * math.pi * i / 22
        rr = 1 + (0.16 if i % 2 else -0.02)
        pts_.append((66 * rr * math.cos(a), 46 * rr * math.sin(a)))
    s.path(smooth_closed(pts_), fill=s.grad(LEAF, 0.35, 0.2))
    s.path("M-50,6 C-20,-4 20,4 54,-6", stroke="#d5f2a6", sw=5)
    for x in (-24, 6, 30):
        s.path("M%d,2 L%d,-22" % (x, x + 12), stroke="#d5f2a6", sw=3.5)
        s.path("M%d,2 L%d,24" % (x, x + 12), stroke="#d5f2a6", sw=3.5)
    s.shine(-36, -24, 16, 7, rot=-20, opacity=0.5)


def cheese_slice(s):
    """A big square cheese slice with holes, seen at a slant."""
    s.path("M-160,-70 L150,-86 L166,70 L-150,90Z", fill=s.grad("#ffd23a", 0.4, 0.2))
    for x, y, r in ((-90, -20, 16), (-20, 40, 12), (60, -30, 20), (110, 40, 10), (-120, 50, 9), (10, -56, 9)):
        s.ellipse(x, y, r * 1.2, r * 0.8, fill="#e8a81c", sw=3)
    s.shine(-100, -60, 40, 8, rot=-3, opacity=0.5)


def onion_ring(s, r=36):
    s.circle(0, 0, r, fill=None, stroke=OUTLINE, sw=16)
    s.circle(0, 0, r, fill=None, stroke="#f0d7f0", sw=10)
    s.circle(0, 0, r, fill=None, stroke="#b86db8", sw=2.5, opacity=0.7)
    s.circle(0, 0, r * 0.55, fill=None, stroke=OUTLINE, sw=12)
    s.circle(0, 0, r * 0.55, fill=None, stroke="#f7e9f7", sw=6)


def sandwich(s):
    """The finished sandwich: bread, lettuce, patty, cheese, tomato, sauces, bread."""
    s.shadow(8, 106, 150, 10, soft=3.5)
    place(s, bread_flat, 0, 62, sx=0.95, sy=0.6)
    for x in (-108, -36, 36, 108):
        place(s, lettuce_leaf, x, 46, 0.85, rot=(x % 7) * 4 - 8)
    place(s, patty_cooked, 0, 30, sx=1.3, sy=0.9)
    s.path("M-150,-2 L140,-10 L132,34 L70,40 L52,70 L32,38 L-140,42Z", fill=s.grad("#ffd23a", 0.4, 0.2))
    place(s, tomato_slice, -70, 4, sx=0.95, sy=0.55)
    place(s, tomato_slice, 66, 2, sx=0.95, sy=0.55)
    place(s, zigzag, 0, -6, 1.0, color=KETCHUP, w=200, h=22)
    place(s, bread_flat, 0, -50, sx=0.95, sy=0.6)
    place(s, zigzag, 0, -58, 1.0, color=MUSTARD_SAUCE, w=180, h=22, width=12)


def hot_dog(s):
    """The finished hot dog: bun, sausage, ketchup and mustard."""
    bun_back(s)
    place(s, sausage_cooked, 4, -6)
    place(s, zigzag, 34, -18, 1.0, color=KETCHUP, w=170, h=26, n=6)
    place(s, zigzag, -76, -4, 1.0, color=MUSTARD_SAUCE, w=150, h=24, n=5, width=12)
    bun_front(s)


# ---- tableware ----------------------------------------------------------------------------------------------
def plate(s, rx=270, ry=172, rim=SKY, design=0, shadow=True):
    """A round plate seen at a slant; design 1 to 8 decorates the rim, 0 is plain."""
    if shadow:
        # tight under the rim: the plate nearly fills its picture
        s.shadow(rx * 0.02, ry * 0.07, rx * 0.95, ry * 0.93, opacity=0.28, soft=max(1.5, ry * 0.03))
    s.ellipse(0, 0, rx, ry, fill=s.grad("#ffffff", 0.2, 0.12))
    band = PLATE_DESIGNS[design][0] if design else rim
    s.ellipse(0, 0, rx * 0.93, ry * 0.91, fill=None, stroke=band, sw=max(3, rx * 0.03 if design == 0 else rx * 0.1),
              opacity=0.9)
    s.ellipse(0, ry * 0.06, rx * 0.72, ry * 0.7, fill=s.grad("#fbf3e6", 0.1, 0.08), stroke="#d8c3a5", sw=max(2.5, rx * 0.012))
    if design:
        motif = PLATE_DESIGNS[design][1]
        n = 14
        for i in range(n):
            a = 2 * math.pi * i / n
            x, y = rx * 0.86 * math.cos(a), ry * 0.84 * math.sin(a)
            place(s, motif, x, y, rx / 270, color=PLATE_DESIGNS[design][2])
    s.shine(-rx * 0.55, -ry * 0.6, rx * 0.2, ry * 0.07, rot=-18, opacity=0.7)


def _dot(s, color):
    s.circle(0, 0, 11, fill=color, sw=3)


def _heart(s, color):
    s.path("M0,10 C-18,-2 -14,-16 -6,-16 C-2,-16 0,-12 0,-9 C0,-12 2,-16 6,-16 C14,-16 18,-2 0,10Z", fill=color, sw=3)


def _star(s, color):
    s.poly(star_points(0, 0, 15, 7), fill=color, sw=3)


def _flower(s, color):
    for i in range(5):
        a = i * 2 * math.pi / 5
        s.circle(9 * math.cos(a), 9 * math.sin(a), 7, fill=color, sw=2.5)
    s.circle(0, 0, 6, fill=MUSTARD, sw=2.5)


def _drop(s, color):
    s.path("M0,-15 C8,-4 12,2 12,7 C12,14 6,17 0,17 C-6,17 -12,14 -12,7 C-12,2 -8,-4 0,-15Z", fill=color, sw=3)


def _leaf(s, color):
    s.path("M-14,6 C-10,-10 6,-14 16,-10 C12,6 -2,12 -14,6Z", fill=color, sw=3)


def _square(s, color):
    s.rect(-9, -9, 18, 18, 4, fill=color, sw=3)


def _fish(s, color):
    s.path("M-14,0 C-6,-10 8,-10 12,0 C8,10 -6,10 -14,0Z M12,0 L20,-8 L20,8Z", fill=color, sw=2.5)


# rim band colour, motif, motif colour for designs 1 to 8
PLATE_DESIGNS = {
    1: (TOMATO, _dot, "#ffffff"),
    2: (MINT, _leaf, "#ffffff"),
    3: (SKY, _fish, "#ffffff"),
    4: (MUSTARD, _star, "#ffffff"),
    5: (PINK, _heart, "#ffffff"),
    6: ("#b48be0", _flower, "#ffffff"),
    7: (ORANGE, _drop, "#ffffff"),
    8: (WOOD, _square, "#fff1d2"),
}


# ---- fruit (drink flavours and falling items) -----------------------------------------------------------------
def orange_fruit(s, r=34):
    s.circle(0, 0, r, fill=s.grad(ORANGE, 0.3, 0.2))
    for x, y in ((-10, 6), (8, -10), (12, 12), (-14, -12), (2, 2)):
        s.circle(x * r / 34, y * r / 34, 1.6, fill=dark(ORANGE, 0.2), stroke=False)
    s.path("M0,%s C-2,%s 4,%s 8,%s" % (f(-r), f(-r - 6), f(-r - 10), f(-r - 12)), stroke=OUTLINE, sw=4)
    s.path("M2,%s C10,%s 22,%s 24,%s C16,%s 8,%s 2,%sZ" % (f(-r - 4), f(-r - 16), f(-r - 14), f(-r - 6),
                                                          f(-r - 2), f(-r), f(-r - 4)), fill=LEAF, sw=3)
    s.shine(-r * 0.42, -r * 0.42, r * 0.22, r * 0.13, rot=-40)


def strawberry(s, r=34):
    d = "M0,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s 0,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s 0,%sZ" % (
        f(-r * 0.8), f(r * 0.6), f(-r * 1.05), f(r * 1.1), f(-r * 0.7), f(r * 0.95), f(-r * 0.1),
        f(r * 0.8), f(r * 0.5), f(r * 0.3), f(r * 0.95), f(r * 1.05), f(-r * 0.3), f(r * 0.95),
        f(-r * 0.8), f(r * 0.5), f(-r * 0.95), f(-r * 0.1), f(-r * 1.1), f(-r * 0.7), f(-r * 0.6),
        f(-r * 1.05), f(-r * 0.8))
    s.path(d, fill=s.grad(BERRY, 0.3, 0.2))
    for x, y in ((-14, -6), (6, -10), (-4, 10), (16, 6), (-18, 14 - 4), (4, 26), (-8, -18), (22, -14)):
        s.ellipse(x * r / 34, y * r / 34, 1.8, 2.8, fill="#ffe79a", stroke=False)
    s.path(smooth_closed([(0, -r * 0.75), (-r * 0.6, -r * 1.05), (-r * 0.25, -r * 0.95), (0, -r * 1.25),
                          (r * 0.25, -r * 0.95), (r * 0.6, -r * 1.05)], 0.6), fill=LEAF, sw=3)
    s.shine(-r * 0.45, -r * 0.4, r * 0.2, r * 0.12, rot=-40)


def lime_slice(s, r=34):
    s.circle(0, 0, r, fill=s.grad("#4aa52e", 0.2, 0.2))
    s.circle(0, 0, r * 0.86, fill="#e9f7c0", stroke=False)
    for i in range(8):
        a1, a2 = i * math.pi / 4 + 0.08, (i + 1) * math.pi / 4 - 0.08
        rr = r * 0.76
        s.path("M0,0 L%s,%s A%s,%s 0 0 1 %s,%sZ" % (f(rr * math.cos(a1)), f(rr * math.sin(a1)), f(rr), f(rr),
                                                     f(rr * math.cos(a2)), f(rr * math.sin(a2))),
               fill=s.grad(LIME, 0.35, 0.1), stroke=False)
    s.circle(0, 0, r * 0.12, fill="#f4fbe4", stroke=False)
    s.circle(0, 0, r, fill=None)
    s.shine(-r * 0.45, -r * 0.5, r * 0.2, r * 0.1, rot=-40)


def blueberries(s, r=34):
    for x, y, k in ((-13, 8, 0.55), (14, 8, 0.55), (0, -12, 0.58)):
        rr = r * k
        s.circle(x * r / 34, y * r / 34, rr, fill=s.grad(BLUEBERRY, 0.3, 0.2))
        cx, cy = x * r / 34, y * r / 34 - rr * 0.55
        s.poly(star_points(cx, cy, rr * 0.3, rr * 0.12, 5), fill=dark(BLUEBERRY, 0.35), stroke=False)
        s.shine(cx - rr * 0.45, cy + rr * 0.15, rr * 0.2, rr * 0.12, rot=-40)
    s.path("M0,%s C4,%s 14,%s 20,%s C14,%s 6,%s 0,%sZ" % (f(-r * 0.95), f(-r * 1.3), f(-r * 1.3), f(-r * 1.15),
                                                        f(-r * 0.95), f(-r * 0.9), f(-r * 0.95)), fill=LEAF, sw=3)


FRUITS = [orange_fruit, strawberry, lime_slice, blueberries]
FLAVOUR_COLOURS = [ORANGE, "#ef3f6b", "#7ccc2e", "#7a5fe0"]


# ---- glass ---------------------------------------------------------------------------------------------------
GLASS_OUT = "M6,10 L124,10 L110,170 C109,174 104,175 98,175 L32,175 C26,175 21,174 20,170Z"
GLASS_IN = "M15,22 L115,22 L102,162 C101,166 98,167 94,167 L36,167 C32,167 29,166 28,162Z"
