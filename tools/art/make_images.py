#!/usr/bin/env python3
"""Writes every image source of the game as SVG into assets/images/.

Run it after changing a drawing and commit the SVG files it writes: the build renders the committed
SVGs to PNG and never runs this script. Sizes follow the table in tools/art/layout.md, which says
for each picture why it has its size (what it must touch, cover or fit into on screen).

Coordinates here are SVG ones (y grows downwards); positions named in comments as "screen" are the
game's layer coordinates (y grows upwards).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import food  # noqa: E402
import gate_words  # noqa: E402
import hand  # noqa: E402
from food import place  # noqa: E402
from svglib import (BERRY, CREAM, CRUST, DARK, LEAF, MINT, MUSTARD, ORANGE, OUTLINE, PINK, SKY,  # noqa: E402
                    STEEL, STROKE, TOMATO, WHITE, WOOD, YOLK, Svg, blob, dark, f, light, mix, save,
                    scallop, smooth_closed, smooth_open, star_points)

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT_DIR = os.path.join(ROOT, "assets", "images")
IMAGES = {}


def image(name, w, h):
    """Registers a drawing function as the picture `name`.png of w x h units."""
    def wrap(fn):
        IMAGES[name] = (w, h, fn)
        return fn
    return wrap


# =============================================================================================
# Controls: round coloured discs with white icons
# =============================================================================================
def disc(s, cx, cy, r, color, icon, icon_scale=1.0):
    s.shadow(cx + r * 0.08, cy + r * 0.9, r * 0.8, r * 0.16)
    s.circle(cx, cy, r, fill=s.grad(color, 0.3, 0.25))
    s.circle(cx, cy, r * 0.86, fill=None, stroke=light(color, 0.35), sw=r * 0.05, opacity=0.8)
    s.group("translate(%s %s) scale(%s)" % (f(cx), f(cy), f(r / 46 * icon_scale)))
    icon(s, dark(color, 0.3))
    s.end()
    s.path("M%s,%s A%s,%s 0 0 1 %s,%s" % (f(cx - r * 0.62), f(cy - r * 0.3), f(r * 0.7), f(r * 0.7),
                                          f(cx - r * 0.15), f(cy - r * 0.7)),
           stroke="#ffffff", sw=r * 0.09, opacity=0.55)


def _icon(s, d, edge, sw=3.5):
    s.path(d, fill=WHITE, stroke=edge, sw=sw)


def icon_home(s, edge):
    _icon(s, "M0,-26 L28,-2 L20,-2 L20,24 L6,24 L6,8 L-6,8 L-6,24 L-20,24 L-20,-2 L-28,-2Z", edge)


def icon_menu(s, edge):
    for x in (-13, 13):
        for y in (-13, 13):
            s.rect(x - 10, y - 10, 20, 20, 5, fill=WHITE, stroke=edge, sw=3)


def icon_next(s, edge):
    _icon(s, "M-22,-9 L2,-9 L2,-24 L26,0 L2,24 L2,9 L-22,9Z", edge)


def icon_prev(s, edge):
    _icon(s, "M22,-9 L-2,-9 L-2,-24 L-26,0 L-2,24 L-2,9 L22,9Z", edge)


def icon_replay(s, edge):
    d = ("M-20,6 A21,21 0 1 0 -12,-17 L-20,-25 L-22,2 L4,0 L-4,-9 A12,12 0 1 1 -9,6Z")
    _icon(s, d, edge)


def icon_done(s, edge):
    _icon(s, "M-26,0 L-14,-12 L-6,-4 L16,-26 L28,-14 L-6,20Z", edge)


def icon_play(s, edge):
    _icon(s, "M-14,-26 C-14,-30 -10,-32 -6,-30 L26,-4 C30,-1 30,1 26,4 L-6,30 C-10,32 -14,30 -14,26Z", edge)


def _speaker(s, edge):
    _icon(s, "M-26,-9 L-14,-9 L2,-24 L2,24 L-14,9 L-26,9Z", edge)


def icon_sound_on(s, edge):
    _speaker(s, edge)
    for r in (12, 22):
        s.path("M%d,%d A%d,%d 0 0 1 %d,%d" % (6 + r * 0.2, -r, r, r, 6 + r * 0.2, r), stroke=edge, sw=9)
        s.path("M%d,%d A%d,%d 0 0 1 %d,%d" % (6 + r * 0.2, -r, r, r, 6 + r * 0.2, r), stroke=WHITE, sw=5)


def icon_sound_off(s, edge):
    _speaker(s, edge)
    for a, b in (((10, -12), (28, 12)), ((28, -12), (10, 12))):
        s.line([a, b], color=edge, sw=11)
    for a, b in (((10, -12), (28, 12)), ((28, -12), (10, 12))):
        s.line([a, b], color=WHITE, sw=6)


def icon_cross(s, edge):
    _icon(s, "M-18,-28 L0,-10 L18,-28 L28,-18 L10,0 L28,18 L18,28 L0,10 L-18,28 L-28,18 L-10,0 L-28,-18Z", edge)


def icon_bag(s, edge):
    s.path("M-11,-10 C-11,-26 11,-26 11,-10", stroke=edge, sw=8)
    s.path("M-11,-10 C-11,-26 11,-26 11,-10", stroke=WHITE, sw=4)
    _icon(s, "M-22,-12 L22,-12 L25,24 L-25,24Z", edge)
    s.path("M-6,6 L6,6 M0,0 L0,12", stroke=edge, sw=3.5)


CONTROLS = [
    ("setting_home", SKY, icon_home),
    ("setting_menu", MUSTARD, icon_menu),
    ("setting_next", "#4dbb6a", icon_next),
    ("setting_prev", "#4dbb6a", icon_prev),
    ("setting_replay", ORANGE, icon_replay),
    ("setting_done", "#43b25b", icon_done),
]


def _control(color, icon):
    def draw(s):
        disc(s, 52, 50, 45, color, icon)
    return draw


for _name, _color, _icon_fn in CONTROLS:
    image(_name, 104, 104)(_control(_color, _icon_fn))


@image("LS_Prev", 124, 124)
def ls_prev(s):
    disc(s, 62, 58, 54, MUSTARD, icon_prev)


@image("LS_Next", 124, 124)
def ls_next(s):
    disc(s, 62, 58, 54, MUSTARD, icon_next)


@image("MS_Sound_1", 128, 128)
def sound_on(s):
    disc(s, 64, 60, 55, SKY, icon_sound_on)


@image("MS_Sound_0", 128, 128)
def sound_off(s):
    disc(s, 64, 60, 55, "#9aa6b2", icon_sound_off)


@image("MS_MoreApp", 92, 92)
def more_apps(s):
    # For grown-ups: small, plain slate, a store bag; clearly not one of the game's toys.
    disc(s, 46, 44, 38, "#6b7c8f", icon_bag)


@image("MS_Play", 220, 220)
def play_button(s):
    disc(s, 110, 104, 96, TOMATO, icon_play, icon_scale=1.05)


@image("MS_PlayBG", 350, 350)
def play_backdrop(s):
    # A scalloped sunny badge behind the play control (which sits 27 units lower on it).
    s.shadow(180, 300, 140, 22)
    s.path(scallop(175, 170, 150, 14, 14), fill=s.grad(MUSTARD, 0.35, 0.2))
    s.circle(175, 170, 132, fill=None, stroke=light(MUSTARD, 0.5), sw=8, opacity=0.9)
    for i in range(12):
        a = 2 * math.pi * i / 12
        s.poly(star_points(175 + 140 * math.cos(a) * 0.86, 170 + 140 * math.sin(a) * 0.86, 7, 3), fill=WHITE,
               stroke=False, opacity=0.8)
    s.shine(110, 80, 40, 16, rot=-35, opacity=0.45)


# =============================================================================================
# Title and backgrounds
# =============================================================================================
ADV = {"P": 0.733, "a": 0.675, "n": 0.712, "&": 0.872, "l": 0.343, "t": 0.478, "e": 0.678, " ": 0.348}


def _word(s, word, x0, y, size, colors, tilt, bounce):
    x = x0
    for i, ch in enumerate(word):
        w = ADV[ch] * size
        if ch != " ":
            cx = x + w / 2
            dy = bounce[i % len(bounce)]
            rot = tilt[i % len(tilt)]
            col = colors[i % len(colors)]
            t = 'transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(y - size * 0.35 + dy))
            base = ' text-anchor="middle" %s' % t
            s.text(cx + 5, y + dy + 7, ch, size, "#3a1f10", base + ' opacity="0.35" stroke="#3a1f10" stroke-width="24" '
                   'stroke-linejoin="round"')
            s.text(cx, y + dy, ch, size, OUTLINE, base + ' stroke="%s" stroke-width="26" stroke-linejoin="round"' % OUTLINE)
            s.text(cx, y + dy, ch, size, CREAM, base + ' stroke="%s" stroke-width="12" stroke-linejoin="round"' % CREAM)
            s.text(cx, y + dy, ch, size, s.grad(col, 0.3, 0.15), base)
        x += w


@image("MS_Title", 660, 330)
def title(s):
    size = 138
    colors = [TOMATO, MUSTARD, "#3fb98a", SKY]
    w1 = sum(ADV[c] for c in "Pan &") * size
    w2 = sum(ADV[c] for c in "Plate") * size
    _word(s, "Pan &", (660 - w1) / 2 - 30, 140, size, colors, [-6, 4, -3, 0, 6], [0, -6, 4, 0, -4])
    _word(s, "Plate", (660 - w2) / 2 + 40, 290, size, colors[1:] + colors[:1], [5, -4, 3, -5, 4], [-4, 4, -6, 2, 0])
    # a little pan with an egg beside the second word
    s.group("translate(92 236) rotate(-18)")
    s.path("M18,-8 L78,-18 C84,-19 86,-10 80,-8 L20,6Z", fill=s.grad(WOOD, 0.3, 0.2), sw=4.5)
    s.ellipse(0, 0, 44, 26, fill=s.grad("#465869", 0.3, 0.2), sw=4.5)
    s.ellipse(0, -2, 34, 18, fill="#2f3b47", stroke=False)
    place(s, food.egg_fried, 0, -2, 0.26)
    s.end()
    s.poly(star_points(610, 60, 24, 10), fill=MUSTARD, sw=4)
    s.poly(star_points(580, 200, 14, 6), fill=WHITE, sw=3.5)


def kitchen_wall(s, tile=MINT, top=0, bottom=1280):
    s.rect(0, top, 768, bottom - top, fill=s.linear([(0, light(tile, 0.55), 1), (1, light(tile, 0.25), 1)]),
           stroke=False)
    for y in range(top, bottom, 64):
        s.line([(0, y), (768, y)], color=light(tile, 0.7), sw=4)
    for row, y in enumerate(range(top, bottom, 64)):
        for x in range(-32 if row % 2 else 0, 768, 64):
            s.line([(x, y), (x, y + 64)], color=light(tile, 0.7), sw=4)


def counter(s, top, color=WOOD):
    s.rect(0, top, 768, 1280 - top, fill=s.linear([(0, light(color, 0.15), 1), (1, dark(color, 0.2), 1)]),
           stroke=False)
    s.rect(-10, top - 10, 788, 34, 8, fill=s.grad(light(color, 0.2), 0.3, 0.2))
    for y in range(top + 90, 1280, 110):
        s.path("M0,%d C200,%d 420,%d 768,%d" % (y, y - 14, y + 12, y - 6), stroke=dark(color, 0.12), sw=4,
               opacity=0.5)


def window(s, x, y, w, h):
    s.rect(x - 14, y - 14, w + 28, h + 28, 18, fill=s.grad(CREAM, 0.3, 0.15))
    s.rect(x, y, w, h, 8, fill=s.linear([(0, "#8fd6f5", 1), (1, "#d9f3ff", 1)]), sw=4)
    for cx, cy, r in ((x + w * 0.3, y + h * 0.35, 26), (x + w * 0.7, y + h * 0.55, 20)):
        for dx in (-r, 0, r):
            s.circle(cx + dx, cy + (0 if dx else -r * 0.4), r * 0.8, fill=WHITE, stroke=False, opacity=0.9)
    s.line([(x + w / 2, y), (x + w / 2, y + h)], sw=8)
    s.line([(x, y + h / 2), (x + w, y + h / 2)], sw=8)


def shelf(s, x, y, w):
    s.rect(x, y, w, 20, 6, fill=s.grad(WOOD, 0.3, 0.2))
    for i, (col, hgt) in enumerate(((TOMATO, 64), (MUSTARD, 52), (SKY, 70), (MINT, 58))):
        jx = x + 30 + i * (w - 60) / 4
        s.rect(jx, y - hgt, 44, hgt, 10, fill=s.grad(col, 0.35, 0.2), sw=4.5)
        s.rect(jx - 4, y - hgt - 12, 52, 16, 5, fill=s.grad(CREAM, 0.2, 0.2), sw=4)


# Screen layer y (up) -> background SVG y (down): visible layer runs from -128 to 1152.
def bg_y(layer_y):
    return 1152 - layer_y


@image("CommonBG", 768, 1280)
def common_bg(s):
    # Kitchen: tiled wall and a window above, a long wooden counter below (everything stands on it).
    kitchen_wall(s)
    window(s, 214, bg_y(1060), 340, 230)
    shelf(s, 40, bg_y(880), 160)
    shelf(s, 568, bg_y(880), 160)
    counter(s, bg_y(760))


@image("CommonBGEating", 768, 1280)
def eating_bg(s):
    # Dining corner: warm wall with a picture, a table with a checked cloth below.
    s.rect(0, 0, 768, 1280, fill=s.linear([(0, "#ffe7bd", 1), (1, "#ffd59a", 1)]), stroke=False)
    for x in range(0, 768, 48):
        s.rect(x, 0, 24, 1280, fill="#ffffff", stroke=False, opacity=0.18)
    s.rect(250, bg_y(1010), 268, 190, 14, fill=s.grad(WOOD, 0.3, 0.2))
    s.rect(268, bg_y(1010) + 18, 232, 154, 8, fill="#c8ecff", sw=4)
    s.path("M268,%d L340,%d L390,%d L440,%d L500,%d L500,%d L268,%dZ" % (
        bg_y(870), bg_y(930), bg_y(890), bg_y(950), bg_y(880), bg_y(838), bg_y(838)), fill=MINT, stroke=False)
    s.circle(450, bg_y(970), 22, fill=MUSTARD, stroke=False)
    top = bg_y(800)
    s.rect(0, top, 768, 1280 - top, fill="#fffaf0", stroke=False)
    clip = s.clip('<rect x="0" y="%d" width="768" height="%d"/>' % (top, 1280 - top))
    s.group(clip=clip)
    for i, x in enumerate(range(-200, 968, 60)):
        s.path("M%d,%d L%d,1300 L%d,1300 L%d,%dZ" % (x + 384 * 0, top, x * 1.6 - 230, x * 1.6 - 230 + 48, x + 30, top),
               fill=TOMATO, stroke=False, opacity=0.55)
    for y in range(top + 40, 1300, 90):
        s.rect(-10, y, 788, 44, fill=TOMATO, stroke=False, opacity=0.4)
    s.end()
    s.rect(-10, top - 8, 788, 18, 6, fill=s.grad("#ffffff", 0.1, 0.15), sw=4)


@image("LS_BG", 768, 1280)
def level_bg(s):
    # A sunny wall with bunting and a wooden rail at the top from which the level boards hang.
    s.rect(0, 0, 768, 1280, fill=s.linear([(0, "#9fdcf7", 1), (1, "#e6f7ff", 1)]), stroke=False)
    for i in range(9):
        a = math.radians(-90 + (i - 4) * 20)
        s.path("M384,1500 L%s,%s L%s,%sZ" % (f(384 + 2000 * math.cos(a - 0.09)), f(1500 + 2000 * math.sin(a - 0.09)),
                                            f(384 + 2000 * math.cos(a + 0.09)), f(1500 + 2000 * math.sin(a + 0.09))),
               fill=WHITE, stroke=False, opacity=0.22)
    s.rect(0, bg_y(260), 768, 400, fill=s.linear([(0, light(MINT, 0.2), 1), (1, dark(MINT, 0.15), 1)]), stroke=False)
    s.path("M0,%d C200,%d 520,%d 768,%d L768,1280 L0,1280Z" % (bg_y(300), bg_y(360), bg_y(250), bg_y(320)),
           fill=s.grad(MINT, 0.2, 0.15), stroke=False)
    for x, y in ((120, 250), (300, 220), (520, 270), (670, 200), (200, 120), (610, 90), (420, 150)):
        place(s, _tiny_flower, x, bg_y(y), 1.0)
    y0 = 18
    s.rect(-10, y0, 788, 28, 10, fill=s.grad(WOOD, 0.3, 0.2))
    cols = [TOMATO, MUSTARD, SKY, MINT, PINK]
    s.path("M0,60 Q192,120 384,60 Q576,120 768,60", stroke=OUTLINE, sw=3)
    for i in range(12):
        t = (i + 0.5) / 12
        x = t * 768
        yy = 60 + 60 * (1 - ((t * 2) % 1 * 2 - 1) ** 2) * 0.5
        s.poly([(x - 22, yy - 4), (x + 22, yy - 4), (x, yy + 40)], fill=cols[i % 5], sw=3.5)


def _tiny_flower(s):
    for i in range(5):
        a = i * 2 * math.pi / 5
        s.circle(10 * math.cos(a), 10 * math.sin(a), 8, fill=WHITE, sw=3)
    s.circle(0, 0, 7, fill=MUSTARD, sw=3)


@image("LoadingBG", 768, 1280)
def loading_bg(s):
    s.rect(0, 0, 768, 1280, fill=s.radial([(0, "#fff3cf", 1), (1, "#ffc95c", 1)], cx=0.5, cy=0.5, r=0.7),
           stroke=False)
    for i in range(24):
        a1 = 2 * math.pi * i / 24
        a2 = a1 + math.pi / 24
        cx, cy = 384, bg_y(600)
        s.path("M%d,%d L%s,%s L%s,%sZ" % (cx, cy, f(cx + 1600 * math.cos(a1)), f(cy + 1600 * math.sin(a1)),
                                          f(cx + 1600 * math.cos(a2)), f(cy + 1600 * math.sin(a2))),
               fill=WHITE, stroke=False, opacity=0.25)
    s.path("M0,%d C200,%d 560,%d 768,%d L768,1280 L0,1280Z" % (bg_y(120), bg_y(170), bg_y(90), bg_y(150)),
           fill=s.grad(TOMATO, 0.3, 0.2), stroke=False)
    for x in range(-40, 800, 80):
        s.circle(x, bg_y(60), 14, fill=WHITE, stroke=False, opacity=0.6)


@image("splash-screen", 768, 1280)
def splash(s):
    # A happy pan with a fried egg and a plate with toast on a sunny kitchen counter; no words.
    s.rect(0, 0, 768, 1280, fill=s.radial([(0, "#fff6dc", 1), (1, "#ffc463", 1)], cx=0.5, cy=0.42, r=0.75),
           stroke=False)
    for i in range(20):
        a1 = 2 * math.pi * i / 20
        a2 = a1 + math.pi / 20
        cx, cy = 384, 560
        s.path("M%d,%d L%s,%s L%s,%sZ" % (cx, cy, f(cx + 1600 * math.cos(a1)), f(cy + 1600 * math.sin(a1)),
                                          f(cx + 1600 * math.cos(a2)), f(cy + 1600 * math.sin(a2))),
               fill=WHITE, stroke=False, opacity=0.22)
    counter(s, 880)
    place(s, _pan_top, 384, 600, 1.25)
    place(s, food.egg_fried, 384, 590, 1.15)
    for x, y, r in ((250, 330, 30), (520, 300, 22), (610, 420, 16), (160, 460, 18)):
        s.poly(star_points(x, y, r, r * 0.42), fill=WHITE if r < 20 else MUSTARD, sw=4)
    place(s, food.plate, 384, 1010, 0.7)
    place(s, food.bread_slice, 300, 960, 0.55, rot=-12, toasted=True)
    place(s, food.bread_slice, 470, 965, 0.55, rot=10, toasted=True)


def _pan_top(s):
    s.shadow(10, 70, 230, 30)
    s.path("M170,-40 L300,-120 C312,-128 326,-110 314,-100 L190,-8Z", fill=s.grad(WOOD, 0.3, 0.2))
    s.ellipse(0, 0, 230, 120, fill=s.grad("#4d6072", 0.3, 0.25))
    s.ellipse(0, -4, 196, 96, fill=s.radial([(0, "#3b4856", 1), (1, "#26303a", 1)]), sw=4)
    s.shine(-120, -60, 50, 12, rot=-20, opacity=0.4)


# =============================================================================================
# Loading screen
# =============================================================================================
def _pot(s, lid_up, steam):
    s.shadow(150, 268, 120, 16)
    s.path("M50,140 L250,140 L236,250 C232,262 222,268 210,268 L90,268 C78,268 68,262 64,250Z",
           fill=s.grad(TOMATO, 0.3, 0.25))
    s.rect(30, 150, 30, 22, 10, fill=s.grad(TOMATO, 0.2, 0.3), sw=4.5)
    s.rect(240, 150, 30, 22, 10, fill=s.grad(TOMATO, 0.2, 0.3), sw=4.5)
    s.rect(40, 126, 220, 26, 12, fill=s.grad(light(TOMATO, 0.2), 0.3, 0.2))
    s.path("M70,200 Q150,214 230,200", stroke=WHITE, sw=8, opacity=0.6)
    for i in range(3):
        place(s, _heart_white, 110 + i * 40, 226, 0.6)
    rot = [-8, 0, 8][lid_up % 3]
    lift = [14, 4, 18][lid_up % 3]
    s.group("translate(150 %d) rotate(%d)" % (122 - lift, rot))
    s.path("M-110,0 C-100,-40 100,-40 110,0Z", fill=s.grad(MUSTARD, 0.35, 0.2))
    s.rect(-18, -46, 36, 20, 9, fill=s.grad(WOOD, 0.3, 0.2), sw=4.5)
    s.shine(-50, -18, 24, 6, rot=-12)
    s.end()
    for i, (x, ph) in enumerate(((110, 0), (150, 1), (190, 2))):
        k = (steam + ph) % 3
        y = 44 - k * 6
        s.path(smooth_open([(x, y + 10), (x - 8, y), (x + 7, y - 10), (x - 5, y - 20)]),
               stroke=WHITE, sw=12 - k * 2, opacity=0.9 - k * 0.2)


def _heart_white(s):
    s.path("M0,12 C-22,-2 -16,-18 -7,-18 C-2,-18 0,-13 0,-10 C0,-13 2,-18 7,-18 C16,-18 22,-2 0,12Z",
           fill=WHITE, stroke=False)


for _i in range(3):
    image("Loading_%d" % (_i + 1), 300, 300)(lambda s, i=_i: _pot(s, i, i))


LOADING_ITEMS = []


def loading_item(fn, k=1.0, **kw):
    LOADING_ITEMS.append((fn, k, kw))


def _tomato(s):
    s.circle(0, 4, 40, fill=s.grad(TOMATO, 0.3, 0.2))
    s.poly(star_points(0, -32, 18, 7, 5), fill=LEAF, sw=3.5)
    s.shine(-16, -10, 10, 6, rot=-40)


def _carrot(s):
    s.path("M-10,-30 C10,-34 20,-24 16,-12 L-26,44 C-30,48 -34,44 -32,40Z", fill=s.grad(ORANGE, 0.3, 0.2))
    for y in (-10, 8, 24):
        s.line([(-4 - y * 0.5, y), (6 - y * 0.5, y + 2)], sw=3)
    for a in (-30, 0, 30):
        s.path("M6,-30 Q%d,-60 %d,-56" % (6 + a * 0.4, 10 + a * 0.9), stroke=LEAF, sw=8)


def _cheese(s):
    s.path("M-40,24 L-40,-6 L36,-30 L40,24Z", fill=s.grad("#ffd23a", 0.4, 0.2))
    s.path("M-40,-6 L36,-30 L40,-12 Z", fill=light("#ffd23a", 0.4), sw=4)
    for x, y, r in ((-20, 8, 7), (12, 4, 9), (26, 16, 4)):
        s.circle(x, y, r, fill="#e8a81c", sw=3)


def _mushroom(s):
    s.rect(-12, 0, 24, 36, 10, fill=s.grad(CREAM, 0.3, 0.2))
    s.path("M-40,4 C-44,-36 44,-36 40,4Z", fill=s.grad(TOMATO, 0.3, 0.2))
    for x, y in ((-20, -10), (6, -20), (20, -4)):
        s.circle(x, y, 5, fill=WHITE, stroke=False)


def _apple(s):
    s.path("M0,-24 C22,-40 44,-22 40,6 C36,32 16,44 0,36 C-16,44 -36,32 -40,6 C-44,-22 -22,-40 0,-24Z",
           fill=s.grad("#7ccc2e", 0.3, 0.2))
    s.path("M0,-24 L4,-44", sw=5)
    s.path("M4,-38 C14,-48 26,-44 28,-38 C18,-32 10,-34 4,-38Z", fill=LEAF, sw=3)
    s.shine(-18, -12, 8, 12, rot=20)


def _cookie(s):
    s.circle(0, 0, 40, fill=s.grad("#d99a52", 0.3, 0.2))
    for x, y in ((-16, -12), (12, -18), (18, 10), (-8, 16), (-22, 6), (4, 0)):
        s.ellipse(x, y, 6, 5, fill=DARK, stroke=False)
    s.shine(-18, -20, 10, 5, rot=-35)


def _donut(s):
    s.circle(0, 0, 40, fill=s.grad("#e0a25a", 0.3, 0.2))
    s.path(smooth_closed(blob(0, 0, 34, 34, 12, 0.12, 5)), fill=s.grad(PINK, 0.3, 0.1), sw=3.5)
    s.circle(0, 0, 12, fill="#fff1d2", sw=4)
    for i in range(8):
        a = i * 0.8
        s.rect(22 * math.cos(a) - 4, 22 * math.sin(a) - 1.5, 8, 3, 1.5, fill=[SKY, MUSTARD, WHITE, MINT][i % 4],
               stroke=False, extra=' transform="rotate(%d %s %s)"' % (i * 40, f(22 * math.cos(a)), f(22 * math.sin(a))))


def _cherries(s):
    s.path("M-16,10 Q-10,-30 8,-40 M16,12 Q12,-20 8,-40", stroke="#5c8a2e", sw=5)
    for x, y in ((-18, 18), (18, 20)):
        s.circle(x, y, 18, fill=s.grad("#d12c3c", 0.3, 0.2))
        s.shine(x - 7, y - 6, 5, 3, rot=-40)
    s.path("M8,-40 C20,-50 34,-44 34,-36 C22,-30 14,-32 8,-40Z", fill=LEAF, sw=3)


def _sausage_small(s):
    place(s, food.sausage_cooked, 0, 0, 0.3)


loading_item(_tomato)
loading_item(food.egg_whole, 0.85, shadow=False)
loading_item(_cheese)
loading_item(_carrot)
loading_item(_mushroom)
loading_item(food.strawberry, 1.15)
loading_item(food.orange_fruit, 1.1)
loading_item(food.lime_slice, 1.15)
loading_item(food.bread_slice, 0.42)
loading_item(_sausage_small)
loading_item(_cookie)
loading_item(_cherries)
loading_item(_apple)
loading_item(_donut)


def _loading_item(fn, k, kw):
    def draw(s):
        place(s, fn, 60, 62, k, **kw)
    return draw


for _i, (_fn, _k, _kw) in enumerate(LOADING_ITEMS):
    image("LoadingItem_%d" % (_i + 1), 120, 120)(_loading_item(_fn, _k, _kw))


# =============================================================================================
# Level selection: four hanging boards with their meals; the video badge of a locked board
# =============================================================================================
def _board_meal(level):
    def egg_plate(s):
        food.plate(s, 190, 120, rim=SKY)
        place(s, food.egg_fried, 30, -8, 1.05)
        place(s, food.bread_slice, -100, -40, 0.5, rot=-20, toasted=True)

    def meat_plate(s):
        food.plate(s, 190, 120, rim=SKY)
        place(s, food.steak_cooked, 20, -4, 1.3, rot=-10)
        place(s, food.bread_slice, -118, -44, 0.45, rot=-20, toasted=True)

    def sandwich_plate(s):
        food.plate(s, 190, 120, rim=SKY)
        place(s, food.sandwich, 0, -10, 0.9)

    def hotdog_plate(s):
        food.plate(s, 190, 120, rim=SKY)
        place(s, food.hot_dog, 0, -10, 0.85, rot=-8)

    return [egg_plate, meat_plate, sandwich_plate, hotdog_plate][level - 1]


BOARD_COLOURS = [MUSTARD, TOMATO, MINT, SKY]


def _level_board(level):
    def draw(s):
        # 520 x 800, hung at 90 % of its height (the anchor) just above the top of the screen.
        # the ropes' ends lie above the screen; they start inside the picture all the same
        for x in (110, 410):
            s.line([(x, 8), (x, 190)], color=OUTLINE, sw=13)
            s.line([(x, 8), (x, 190)], color="#d9b27a", sw=7)
        s.shadow(270, 776, 220, 10, opacity=0.2, soft=3.5)
        s.rect(20, 170, 480, 600, 56, fill=s.grad(WOOD, 0.3, 0.25))
        for y in (300, 440, 580, 700):
            s.path("M40,%d C180,%d 320,%d 480,%d" % (y, y - 10, y + 8, y - 4), stroke=dark(WOOD, 0.15), sw=4,
                   opacity=0.6)
        col = BOARD_COLOURS[level - 1]
        s.rect(48, 200, 424, 470, 40, fill=s.grad(light(col, 0.55), 0.3, 0.12))
        for x in (110, 410):
            s.circle(x, 196, 13, fill=s.grad(STEEL, 0.4, 0.3), sw=4)
        place(s, _board_meal(level), 260, 440, 1.0)
        # the level's number as stars, so that children who cannot read can count it
        for i in range(level):
            x = 260 + (i - (level - 1) / 2) * 64
            s.poly(star_points(x, 716, 27, 12), fill=s.grad(MUSTARD, 0.4, 0.2), sw=4.5)
        s.shine(110, 230, 60, 12, rot=-6, opacity=0.35)
    return draw


for _k in range(1, 5):
    image("LS_Level_%d" % _k, 520, 800)(_level_board(_k))


@image("LS_Level_Lock", 520, 800)
def level_board_cover(s):
    # Drawn behind a locked board (which shows at opacity 150): the board's own outline in flat pale
    # slate, so the faded board reads as a solid, greyed-out board instead of a see-through ghost.
    slate, edge = "#dfe5ea", "#a9b4be"
    for x in (110, 410):
        s.line([(x, 8), (x, 190)], color=edge, sw=13)
    s.rect(20, 170, 480, 600, 56, fill=slate, stroke=edge)


@image("LS_Friend", 240, 280)
def level_friend(s):
    # A smiling little cook standing on the grass under the boards, waving with a wooden spoon.
    skin, coat = "#ffcf9e", "#fffaf0"
    s.group("translate(10 14) scale(0.92)")
    s.shadow(120, 262, 78, 8, soft=3)
    # legs and shoes
    for x in (96, 144):
        s.rect(x - 11, 222, 22, 30, 8, fill=s.grad(DARK, 0.3, 0.2), sw=4.5)
        s.ellipse(x, 252, 20, 9, fill=s.grad(TOMATO, 0.3, 0.2), sw=4.5)
    # the arm with the spoon, behind the body
    s.path("M176,150 C196,132 206,112 204,92", stroke=OUTLINE, sw=24)
    s.path("M176,150 C196,132 206,112 204,92", stroke=coat, sw=13)
    s.line([(206, 96), (222, 22)], color=OUTLINE, sw=11)
    s.line([(206, 96), (222, 22)], color=WOOD, sw=5)
    s.ellipse(224, 20, 10, 15, fill=s.grad(WOOD, 0.3, 0.2), sw=4, extra=' transform="rotate(12 224 20)"')
    s.circle(204, 92, 13, fill=s.grad(skin, 0.3, 0.15), sw=4.5)
    # body: the cook's coat and a tomato-red apron
    s.path("M70,160 C70,130 90,118 120,118 C150,118 170,130 170,160 L176,226 C176,234 170,238 162,238 "
           "L78,238 C70,238 64,234 64,226Z", fill=s.grad(coat, 0.2, 0.12))
    s.path("M88,170 L152,170 L158,232 L82,232Z", fill=s.grad(TOMATO, 0.3, 0.2), sw=4.5)
    s.rect(104, 186, 32, 18, 6, fill=light(TOMATO, 0.35), sw=3)
    # the waving arm
    s.path("M68,150 C46,136 34,116 34,94", stroke=OUTLINE, sw=24)
    s.path("M68,150 C46,136 34,116 34,94", stroke=coat, sw=13)
    s.circle(34, 88, 15, fill=s.grad(skin, 0.3, 0.15), sw=4.5)
    for i, r in enumerate((22, 34)):
        s.path("M%d,%d A%d,%d 0 0 0 %d,%d" % (18 - i * 8, 62 - i * 6, r, r, 8 - i * 10, 92 + i * 2),
               stroke=OUTLINE, sw=4)
    # head, cheeks, eyes and a big smile
    s.circle(120, 92, 46, fill=s.grad(skin, 0.3, 0.15))
    for x in (96, 144):
        s.circle(x, 104, 9, fill=PINK, stroke=False, opacity=0.6)
    for x in (104, 136):
        s.ellipse(x, 86, 6, 8, fill=DARK, stroke=False)
        s.circle(x - 2, 83, 2.4, fill=WHITE, stroke=False)
    s.path("M100,106 C108,122 132,122 140,106", stroke=OUTLINE, sw=5)
    # chef's hat
    s.rect(84, 42, 72, 18, 6, fill=s.grad(WHITE, 0.1, 0.12), sw=4.5)
    s.path("M88,44 C70,40 68,14 88,12 C92,-2 148,-2 152,12 C172,14 170,40 152,44Z", fill=s.grad(WHITE, 0.1, 0.12))
    s.shine(94, 20, 10, 5, rot=-30, opacity=0.7)
    s.end()


@image("btnVideos", 250, 220)
def video_badge(s):
    # A big padlock with a play sign: locked, and a video opens it. Big enough to tell a locked board
    # from an open one at a glance.
    s.shadow(126, 200, 96, 7, soft=2.5)
    s.path("M74,92 L74,66 C74,8 176,8 176,66 L176,92", stroke=OUTLINE, sw=32)
    s.path("M74,92 L74,66 C74,8 176,8 176,66 L176,92", stroke=s.grad(STEEL, 0.4, 0.2), sw=19)
    s.rect(32, 86, 186, 114, 30, fill=s.grad(MUSTARD, 0.35, 0.22), sw=6.5)
    s.circle(125, 143, 38, fill=s.grad(TOMATO, 0.3, 0.2), sw=5.5)
    s.path("M112,122 L146,143 L112,164Z", fill=WHITE, stroke=WHITE, sw=4)
    s.shine(66, 104, 22, 8, rot=-10, opacity=0.6)


# =============================================================================================
# Exit popup
# =============================================================================================
# Board 516 x 480: the No and Yes controls (140, centres 81.69 above the bottom, SVG y 398) sit on the
# wooden lower edge; the picture, an open door and a waving hand, lies in the cream panel above them
# (SVG y 30..318), so nothing of it hides under the controls.
@image("Exit_Popup", 516, 480)
def exit_popup(s):
    s.shadow(262, 462, 236, 8, soft=3)
    s.rect(8, 8, 500, 452, 50, fill=s.grad(WOOD, 0.3, 0.25))
    s.rect(30, 30, 456, 288, 36, fill=s.grad(CREAM, 0.3, 0.12))
    # door frame and open door with sunshine outside
    s.rect(124, 54, 136, 206, 12, fill=s.linear([(0, "#9fdcf7", 1), (1, "#e9f9ff", 1)]))
    s.path("M124,260 L170,222 L260,222 L260,260Z", fill=MINT, stroke=False)
    s.circle(224, 100, 20, fill=MUSTARD, sw=4)
    s.poly([(124, 54), (176, 76), (176, 266), (124, 260)], fill=s.grad(TOMATO, 0.3, 0.25))
    s.circle(164, 168, 7, fill=MUSTARD, sw=3.5)
    s.rect(108, 256, 168, 14, 6, fill=s.grad(WOOD, 0.3, 0.2), sw=4)
    # waving hand: fanned fingers, thumb out to the side, motion lines
    skin = "#ffcf9e"
    s.group("translate(366 184) rotate(16) scale(0.92)")
    for x, ang, h in ((-24, -8, 58), (-8, -3, 70), (8, 3, 68), (24, 8, 56)):
        s.group("rotate(%d %d 10)" % (ang, x))
        s.rect(x - 9, -h + 10, 18, h + 6, 9, fill=s.grad(skin, 0.3, 0.15), sw=4.5)
        s.end()
    s.group("rotate(-50 -30 30)")
    s.rect(-40, 0, 18, 46, 9, fill=s.grad(skin, 0.3, 0.15), sw=4.5)
    s.end()
    s.path("M-32,4 C-36,40 -20,62 2,62 C26,62 38,42 34,4Z", fill=s.grad(skin, 0.3, 0.15), sw=4.5)
    s.path("M-26,10 C-10,16 12,16 28,10", fill=skin, stroke=False)
    s.end()
    for i, r in enumerate((30, 44)):
        s.path("M%d,%d A%d,%d 0 0 1 %d,%d" % (428 + i * 12, 92 - i * 14, r, r, 442 + i * 14, 140 - i * 6),
               stroke=OUTLINE, sw=5)
    # The gloss stays clear of the panel's rounded corner (over the outline it reads as a grey chip).
    s.shine(86, 47, 32, 7, rot=-3, opacity=0.5)
    # two pegs on the wooden edge between the controls
    for x in (242, 274):
        s.circle(x, 398, 7, fill=s.grad(STEEL, 0.4, 0.3), sw=3)


@image("Exit_Popup_No", 140, 140)
def exit_no(s):
    disc(s, 70, 66, 60, TOMATO, icon_cross)


@image("Exit_Popup_Yes", 140, 140)
def exit_yes(s):
    disc(s, 70, 66, 60, "#43b25b", icon_done)


# =============================================================================================
# Frying station
# =============================================================================================
@image("Stove_1", 640, 420)
def stove(s):
    # Screen (384, 304): top surface y 240..500 carries the pan, front panel y 94..240 holds the knob
    # at (554, 184) -> SVG (490, 330).
    s.shadow(322, 406, 296, 5, soft=1.8)
    s.path("M40,170 L600,170 L620,394 C620,404 612,408 602,408 L38,408 C28,408 20,404 20,394Z",
           fill=s.grad("#f4f0ea", 0.2, 0.15))
    s.rect(40, 262, 560, 134, 20, fill=s.grad(SKY, 0.3, 0.25))
    s.path("M70,20 L570,20 L600,176 L40,176Z", fill=s.grad("#e9eef2", 0.3, 0.15))
    # burner ring under the pan
    s.ellipse(316, 110, 200, 70, fill="#3a3f46", sw=5)
    s.ellipse(316, 110, 160, 52, fill=None, stroke="#5b636d", sw=10)
    s.ellipse(316, 110, 90, 30, fill=None, stroke="#5b636d", sw=8)
    # a second, small burner at the back right
    s.ellipse(540, 56, 44, 16, fill="#3a3f46", sw=4)
    # indicator light and dial marks on the front panel
    s.circle(150, 330, 14, fill="#ffd35e", sw=4)
    for a in (-60, -30, 0, 30, 60):
        x = 490 + 61 * math.sin(math.radians(a))
        y = 330 - 61 * math.cos(math.radians(a))
        s.circle(x, y, 4, fill=WHITE, stroke=False)
    s.shine(150, 40, 90, 10, rot=-2, opacity=0.5)


# Knob: 128 x 128 at screen (554, 184), on the front panel (screen y 118..252); a big grip for small
# fingers, turned a quarter to the right and glowing orange with a flame when on.
def _knob(s, on):
    cx, cy = 64, 60
    s.shadow(cx + 2, cy + 48, 42, 5, soft=2)
    s.circle(cx, cy, 53, fill=s.grad("#ff9a3a" if on else "#aab4bf", 0.3, 0.25))
    s.circle(cx, cy, 39, fill=s.grad(WHITE, 0.1, 0.15), sw=4.5)
    s.group("rotate(%d %d %d)" % (90 if on else 0, cx, cy))
    s.rect(cx - 12, cy - 46, 24, 92, 12, fill=s.grad(TOMATO if on else DARK, 0.3, 0.2), sw=5)
    s.circle(cx, cy - 34, 5, fill=WHITE, stroke=False, opacity=0.9)
    s.end()
    if on:
        s.path("M64,42 C78,56 80,66 75,74 C72,80 56,80 53,74 C48,66 53,56 64,42Z", fill=MUSTARD, sw=3.5)
        s.path("M64,58 C70,64 70,70 67,74 C65,76 62,76 61,74 C58,70 59,64 64,58Z", fill=WHITE, stroke=False,
               opacity=0.8)
    s.shine(36, 34, 13, 6, rot=-40, opacity=0.7)


@image("Stove_2", 128, 128)
def knob_on(s):
    _knob(s, True)


@image("Stove_3", 128, 128)
def knob_off(s):
    _knob(s, False)


# Pan: 440 x 300 at screen (384, 399). The bowl's centre is at screen (380, 370) -> SVG (216, 179),
# where the pan content (377, 368), the oil (387, 373) and the drop point (386, 370) lie.
PAN_CX, PAN_CY, PAN_RX, PAN_RY, PAN_DEPTH = 216, 179, 184, 86, 28
PAN_METAL = "#4d6072"


def _pan_handle(s):
    s.group("translate(340 128) scale(0.92) translate(-340 -128)")
    s.path("M340,128 L398,44 C404,36 412,38 410,48 L368,140Z", fill=s.grad("#8d9cab", 0.3, 0.2), sw=5)
    s.path("M392,54 L426,8 C432,0 444,6 440,16 L408,66Z", fill=s.grad(WOOD, 0.3, 0.25), sw=5)
    s.end()


def _pan_wall(s, front_only):
    cx, cy, rx, ry, d = PAN_CX, PAN_CY, PAN_RX, PAN_RY, PAN_DEPTH
    wall = "M%d,%d A%d,%d 0 0 0 %d,%d L%d,%d A%d,%d 0 0 1 %d,%dZ" % (
        cx - rx, cy, rx, ry, cx + rx, cy, cx + rx - 10, cy + d, rx - 10, ry - 4, cx - rx + 10, cy + d)
    s.path(wall, fill=s.grad(PAN_METAL, 0.2, 0.3, horizontal=True))
    ring = "M%d,%d A%d,%d 0 0 0 %d,%d L%d,%d A%d,%d 0 0 1 %d,%dZ" % (
        cx - rx, cy, rx, ry, cx + rx, cy, cx + rx - 18, cy, rx - 18, ry - 16, cx - rx + 18, cy)
    if front_only:
        s.path(ring, fill=s.grad(light(PAN_METAL, 0.25), 0.3, 0.2))
        s.path("M%d,%d A%d,%d 0 0 0 %d,%d" % (cx - rx + 50, cy + ry - 22, rx, ry, cx + 40, cy + ry + 2),
               stroke=WHITE, sw=5, opacity=0.35)


@image("Tap_1", 440, 300)
def pan(s):
    cx, cy, rx, ry = PAN_CX, PAN_CY, PAN_RX, PAN_RY
    s.shadow(cx + 8, cy + PAN_DEPTH + 10, rx - 10, 20, opacity=0.3)
    _pan_handle(s)
    _pan_wall(s, False)
    s.ellipse(cx, cy, rx, ry, fill=s.grad(light(PAN_METAL, 0.25), 0.3, 0.2))
    s.ellipse(cx, cy + 4, rx - 18, ry - 16, fill=s.radial([(0, "#3d4a58", 1), (1, "#242d36", 1)]), sw=4)
    s.shine(cx - 90, cy - 34, 40, 9, rot=-14, opacity=0.25)


@image("Tap_2", 440, 300)
def pan_front(s):
    # Front half of the rim and wall: drawn over the oil and the food so they lie inside the pan.
    _pan_wall(s, True)


@image("TapOil_0", 300, 140)
def oil_pool(s):
    s.path(smooth_closed(blob(150, 70, 140, 62, 12, 0.05, 2)), fill=s.radial(
        [(0, "#ffe27a", 1), (0.8, "#f5b62c", 1), (1, "#e09a1a", 1)]), stroke="#b7771a", sw=3)
    s.shine(90, 46, 40, 9, rot=-10, opacity=0.6)


@image("TapOil_1", 300, 140)
def oil_ring(s):
    # Oil running round the food: a glossy ring with small bubbles.
    s.path(smooth_closed(blob(150, 70, 136, 58, 12, 0.05, 2)), fill=None, stroke="#ffd04a", sw=12)
    for i in range(14):
        a = 2 * math.pi * i / 14
        s.circle(150 + 128 * math.cos(a), 70 + 54 * math.sin(a), 5 + (i % 3) * 2, fill="#fff3b0", stroke="#d9961e", sw=2)


@image("TapOil_2", 300, 140)
def oil_glints(s):
    # Sparkling glints on the hot oil.
    for x, y, r in ((70, 40, 14), (230, 50, 11), (110, 104, 9), (200, 100, 13), (150, 30, 8), (260, 80, 7),
                    (40, 80, 8)):
        s.poly(star_points(x, y, r, r * 0.35, 4, rot=0), fill="#fffbe0", stroke="#e8a822", sw=2)


# Oil bottle: 110 x 220 at screen (166, 717). Its mouth is 105 units above the centre and 30 wide,
# so that tipped by -60 degrees at (496, 545) the lip comes to about (396, 585), the top of the stream.
BOTTLE_D = ("M40,5 L70,5 L70,48 C70,62 100,74 100,104 L100,200 C100,210 92,216 82,216 L28,216 "
            "C18,216 10,210 10,200 L10,104 C10,74 40,62 40,48Z")


@image("OilBottle_1", 110, 220)
def oil_bottle(s):
    # Clear glass (the oil, a separate picture behind it, shows through) with a label.
    s.shadow(58, 212, 42, 3, soft=1.4)
    s.path(BOTTLE_D, fill=WHITE, opacity=0.28, stroke=False)
    s.path(BOTTLE_D, fill=None)
    s.rect(18, 126, 74, 56, 12, fill=s.grad(CREAM, 0.3, 0.12), sw=4)
    s.path("M55,136 C66,150 70,158 70,164 C70,172 62,176 55,176 C48,176 40,172 40,164 C40,158 44,150 55,136Z",
           fill=s.grad(MUSTARD, 0.35, 0.2), sw=3.5)
    s.path("M26,96 C20,120 20,170 24,196", stroke=WHITE, sw=7, opacity=0.7)
    s.rect(36, 40, 38, 10, 4, fill=s.grad(MUSTARD, 0.3, 0.2), sw=3.5)


@image("OilBottle_2", 110, 220)
def oil_in_bottle(s):
    s.path("M43,60 C43,68 18,80 16,104 L16,198 C16,206 22,210 30,210 L80,210 C88,210 94,206 94,198 L94,104 "
           "C92,80 67,68 67,60Z", fill=s.linear([(0, "#ffd84a", 1), (1, "#e59a12", 1)]), stroke=False)


@image("OilBottle_3", 52, 46)
def oil_cap(s):
    s.rect(6, 8, 40, 32, 9, fill=s.grad(TOMATO, 0.3, 0.2))
    for x in (16, 26, 36):
        s.line([(x, 16), (x, 32)], color=dark(TOMATO, 0.3), sw=3)
    s.shine(14, 14, 6, 3, rot=-20)


# The two stream pictures alternate every 0.1 s: Oil_Pour_1 hangs from its top-right corner at
# (394, 585), Oil_Pour_2 stands on its bottom-left corner at (384, 362): both span y 362..585.
def _stream(s, xs):
    ys = [0, 50, 100, 150, 200, 223]
    pts_l = [(x - 4 - i * 0.8, y) for i, (x, y) in enumerate(zip(xs, ys))]
    pts_r = [(x + 4 + i * 0.8, y) for i, (x, y) in enumerate(zip(xs, ys))]
    d = smooth_open(pts_l) + " L" + " L".join("%s,%s" % (f(x), f(y)) for x, y in reversed(pts_r)) + "Z"
    s.path(d, fill=s.linear([(0, "#ffdc55", 1), (1, "#f0a81e", 1)], x2=1, y2=0), stroke="#b7771a", sw=2.5)
    s.path(smooth_open([(x - 1, y) for x, y in zip(xs, ys)]), stroke="#fff6c4", sw=2.5, opacity=0.8)


@image("Oil_Pour_1", 40, 223)
def oil_pour_1(s):
    _stream(s, [32, 30, 33, 29, 32, 30])


@image("Oil_Pour_2", 40, 223)
def oil_pour_2(s):
    _stream(s, [9, 12, 8, 12, 9, 8])


@image("CommonPlate", 280, 180)
def common_plate(s):
    place(s, food.plate, 140, 86, 1.0, rx=134, ry=80, rim=SKY)


@image("Egg_1", 100, 124)
def egg_1(s):
    place(s, food.egg_whole, 50, 60, 0.9)


@image("Egg_2", 100, 124)
def egg_2(s):
    place(s, food.egg_cracked, 50, 63, 0.9)


@image("Egg_3", 100, 124)
def egg_3(s):
    place(s, food.egg_shells, 50, 60, 0.9)


# Falling egg, 140 x 250 at screen (403, 478): from under the cracked egg (437, 620) down into the pan.
def _falling_egg(k):
    def draw(s):
        t = (k - 1) / 4
        x = 88 - 36 * t
        y = 44 + 160 * t
        if k == 1:
            s.path("M78,4 C96,4 104,22 100,42 C98,58 78,66 70,52 C62,40 64,4 78,4Z", fill="#fffaf0",
                   stroke="#9c7456", sw=3.5, opacity=0.92)
            s.circle(86, 34, 16, fill=s.grad(YOLK, 0.3, 0.15), sw=4)
        elif k < 5:
            stretch = [0, 0, 1.5, 1.3, 1.1][k - 1]
            s.path(smooth_closed(blob(x, y, 36, 36 * stretch, 10, 0.06, k)), fill="#fffaf0", stroke="#9c7456", sw=4,
                   opacity=0.92)
            s.circle(x, y + 6, 22, fill=s.grad(YOLK, 0.3, 0.15), sw=4)
            s.shine(x - 9, y - 2, 7, 4, rot=-30, opacity=0.8)
        else:
            s.path(smooth_closed(blob(x, 226, 42, 16, 12, 0.12, 9)), fill="#fffaf0", stroke="#9c7456", sw=3.5,
                   opacity=0.92)
            s.ellipse(x, 222, 20, 12, fill=s.grad(YOLK, 0.3, 0.15), sw=4)
            for dx, dy in ((-38, -16), (36, -22), (-24, -30), (44, -8)):
                s.circle(x + dx, 222 + dy, 5, fill="#fffaf0", stroke="#9c7456", sw=2)
    return draw


for _k in range(1, 6):
    image("Egg_Yough_%d" % _k, 140, 250)(_falling_egg(_k))


@image("Egg_Yough_6", 240, 144)
def egg_raw_pan(s):
    place(s, food.egg_raw_in_pan, 120, 72, 0.95)


@image("Egg_Yough_7", 240, 144)
def egg_fried_img(s):
    place(s, food.egg_fried, 120, 72, 0.95)


@image("Meet_1", 190, 124)
def meat_raw(s):
    place(s, food.steak_raw, 95, 60)


@image("Meet_2", 190, 124)
def meat_cooked(s):
    place(s, food.steak_cooked, 95, 60)


@image("SW_Tikki_1", 230, 130)
def patty_raw_img(s):
    place(s, food.patty_raw, 115, 62)


@image("SW_Tikki_2", 230, 130)
def patty_cooked_img(s):
    place(s, food.patty_cooked, 115, 62)


@image("HotDog_1", 300, 84)
def sausage_raw_img(s):
    place(s, food.sausage_raw, 150, 42, 1.0)


@image("HotDog_2", 300, 84)
def sausage_cooked_img(s):
    place(s, food.sausage_cooked, 150, 42, 1.0)


@image("HotDog_3", 300, 84)
def sausage_bun_img(s):
    place(s, food.sausage_cooked, 150, 42, 1.0)


# Shakers: 90 x 150 at (552, 670) and (665, 650). The second layer, a child at (11.5, 23.5) drawn
# behind, is the contact shadow: hidden while the shaker is lifted.
def _shaker(s, body, grains, cap):
    s.path("M20,52 C20,40 70,40 70,52 L78,132 C78,142 70,146 60,146 L30,146 C20,146 12,142 12,132Z",
           fill=s.grad(body, 0.35, 0.2))
    for i in range(14):
        s.circle(24 + (i * 23) % 44, 112 + (i * 7) % 26, 2.6, fill=grains, stroke=False, opacity=0.8)
    s.path("M20,52 C14,30 28,8 45,8 C62,8 76,30 70,52Z", fill=s.grad(cap, 0.35, 0.25))
    for x, y in ((36, 22), (45, 18), (54, 22), (40, 32), (50, 32)):
        s.circle(x, y, 3, fill=DARK, stroke=False)
    s.path("M24,64 C20,90 20,110 22,128", stroke=WHITE, sw=6, opacity=0.6)


def _shaker_shadow(s):
    s.shadow(123.5, 43, 38, 7, opacity=0.3, soft=2.4)


@image("Salt_1", 90, 150)
def salt(s):
    _shaker(s, "#f4f7fa", "#c4ccd4", SKY)


@image("Pepper_1", 90, 150)
def pepper(s):
    _shaker(s, "#6b5446", "#2b1d14", TOMATO)


@image("Salt_2", 170, 60)
def salt_shadow(s):
    _shaker_shadow(s)


@image("Pepper_2", 170, 60)
def pepper_shadow(s):
    _shaker_shadow(s)


def _grains(s, fill, edge):
    for i in range(22):
        a = i * 2.39996
        r = 6 + (i * 5.3) % 30
        x, y = 40 + r * math.cos(a), 25 + r * 0.55 * math.sin(a)
        s.rect(x - 3, y - 3, 6, 6, 1.5, fill=fill, stroke=edge, sw=1.5,
               extra=' transform="rotate(%d %s %s)"' % (i * 37, f(x), f(y)))


@image("SaltUse", 80, 50)
def salt_grains(s):
    _grains(s, WHITE, "#8a97a4")


@image("PepperUse", 80, 50)
def pepper_grains(s):
    _grains(s, "#2b1d14", "#2b1d14")


# Progress: the frame is 370 x 78, the bar (340 x 44) stands at its centre (185, 39).
@image("ProgressBG", 370, 78)
def progress_bg(s):
    s.rect(4.5, 4.5, 361, 69, 34.5, fill=s.grad(CREAM, 0.3, 0.15))
    s.rect(14, 16, 342, 46, 23, fill="#6b4a36", sw=3.5)


@image("ProgressBAR", 340, 44)
def progress_bar(s):
    s.rect(3, 3, 334, 38, 19, fill=s.linear([(0, MUSTARD, 1), (0.6, ORANGE, 1), (1, TOMATO, 1)], x2=1, y2=0),
           stroke="#8a3a1a", sw=3)
    s.rect(18, 8, 300, 9, 4.5, fill=WHITE, stroke=False, opacity=0.45)


# =============================================================================================
# Toaster station
# =============================================================================================
# Toaster: 460 x 360 at screen (384, 350), so SVG y = 530 - screen y. The back slot lies at screen
# y 500 (SVG 30), the front slot at 446 (SVG 84): the slices (190 tall, centres 573 and 519) stand in
# them and vanish below the slot lips when pushed 170 down. The lever runs in a slit on the right
# side panel (x 560..605 on screen), which only the back layer draws so the lever shows over it.
T_BODY = TOMATO


def _toaster_top(s, y_from):
    clip = s.clip('<rect x="0" y="%d" width="460" height="200"/>' % y_from)
    s.group(clip=clip)
    s.path("M60,4 L440,4 C452,4 452,12 446,20 L404,108 L20,108 C14,108 10,100 16,94 Z",
           fill=s.grad("#f3efe8", 0.3, 0.15))
    s.end()


def _slot(s, y):
    s.rect(98, y - 7, 240, 14, 7, fill="#2a1c14", sw=4)


def _toaster_front(s):
    s.path("M20,108 L404,108 L404,318 C404,336 392,346 374,346 L50,346 C32,346 20,336 20,318Z",
           fill=s.grad(T_BODY, 0.3, 0.25))
    s.rect(44, 140, 336, 14, 7, fill=WHITE, stroke=False, opacity=0.35)
    s.circle(110, 262, 26, fill=s.grad(CREAM, 0.3, 0.2), sw=4.5)
    s.line([(110, 262), (122, 246)], sw=5)
    for i in range(4):
        s.circle(190 + i * 34, 262, 9, fill=light(T_BODY, 0.45), sw=3.5)
    s.rect(60, 344, 40, 11, 5, fill=DARK, sw=4)
    s.rect(324, 344, 40, 11, 5, fill=DARK, sw=4)
    s.shine(90, 126, 50, 6, rot=-2, opacity=0.45)


@image("Toaster_1", 460, 360)
def toaster_back(s):
    s.shadow(226, 346, 200, 5, soft=1.8)
    s.path("M404,108 L446,20 L446,280 C446,296 438,306 426,316 L404,336Z", fill=s.grad(dark(T_BODY, 0.2), 0.2, 0.2))
    s.rect(420, 90, 12, 186, 6, fill="#2a1c14", sw=3)
    _toaster_top(s, 0)
    _slot(s, 30)
    _slot(s, 84)
    _toaster_front(s)


@image("Toaster_2", 460, 360)
def toaster_middle(s):
    _toaster_top(s, 36)
    _slot(s, 84)
    _toaster_front(s)


@image("Toaster_3", 460, 360)
def toaster_front(s):
    _toaster_top(s, 90)
    _toaster_front(s)


# Lever: 140 x 120 at screen (614, 432). The grip fills the box a finger grabs it in (140 x 96 about
# the lever's middle), so a child aims at all of it; the steel stem comes out of the side slit (screen
# x ~574..586, picture x 30..42) behind the grip. Sky blue stands out from the red toaster and the
# wooden counter; the white arrow, as large as the grip allows, says which way it goes.
@image("Toaster_Switch", 140, 120)
def toaster_lever(s):
    s.rect(24, 50, 26, 18, 6, fill=s.grad(STEEL, 0.35, 0.2), sw=4.5)
    s.rect(5, 14, 130, 92, 30, fill=s.grad(SKY, 0.35, 0.25), sw=6)
    s.path("M60,30 L80,30 L80,52 L96,52 L70,88 L44,52 L60,52Z", fill=WHITE, stroke=dark(SKY, 0.35), sw=3.5)
    s.shine(34, 30, 16, 6, rot=-10, opacity=0.6)


# The warm glow of a slot while the bread toasts: 300 x 90, its core lying on the slot (240 x 14) at
# SVG y 62, 17 below the centre; the light rises above it. The toaster puts one over each slot, just
# under the layer in front of that slot, and fades it in over the 4 s of toasting.
@image("Toaster_Glow", 300, 90)
def toaster_glow(s):
    s.ellipse(150, 52, 136, 34, fill=s.radial([(0, "#ffd27a", 0.85), (0.55, "#ff9a3a", 0.45), (1, "#ff7a2a", 0)]),
              stroke=False)
    s.rect(34, 55, 232, 14, 7, fill=s.linear([(0, "#ff7a1f", 1), (0.5, "#ffe08a", 1), (1, "#ff7a1f", 1)], x2=1, y2=0),
           stroke=False, opacity=0.95, extra=' filter="%s"' % s.blur(1.5))


@image("Bread_1", 220, 190)
def bread_plain(s):
    place(s, food.bread_slice, 110, 94, 0.98)


@image("Bread_2", 220, 190)
def bread_toasted(s):
    place(s, food.bread_slice, 110, 94, 0.98, toasted=True)


# =============================================================================================
# Sandwich and hot-dog stations, sauces
# =============================================================================================
@image("SW_Bread", 330, 210)
def sandwich_bread(s):
    place(s, food.bread_flat, 165, 98, 0.92)


@image("SW_Complete", 360, 290)
def sandwich_done(s):
    place(s, food.sandwich, 180, 150)


@image("HD_Bread_1", 380, 160)
def bun_lower(s):
    place(s, food.bun_back, 190, 80)


@image("HD_Bread_2", 380, 160)
def bun_upper(s):
    place(s, food.bun_front, 190, 80)


@image("HD_Complete", 400, 180)
def hotdog_done(s):
    place(s, food.hot_dog, 200, 92)


# Sauce images are 240 x 250 with the zig-zag near the middle: the box is tall so that the finger,
# which holds the bottle 80 units above its nozzle, stays inside it while the nozzle rubs the sauce.
# Ketchup lies 6 above the centre, mustard 10 below (mirrored on the hot dog it lands 10 above).
@image("SauceRed", 240, 250)
def ketchup(s):
    place(s, food.zigzag, 120, 119, 1.0, color=food.KETCHUP)


@image("SauceYellow", 240, 250)
def mustard(s):
    place(s, food.zigzag, 120, 135, 1.0, color=food.MUSTARD_SAUCE)


# Squeeze bottles, 130 x 200: the nozzle tip is 85 above the centre, so held at -160 degrees it
# comes 30 left of and 80 below the finger, where the brush paints.
def _bottle(s, color, cap, shadow, squeeze):
    if shadow:
        s.shadow(68, 189, 44, 4, soft=1.6)
    body = ("M28,80 C28,66 40,58 52,58 L78,58 C90,58 102,66 102,80 L104,176 C104,186 96,192 86,192 L44,192 "
            "C34,192 26,186 26,176Z")
    if squeeze:
        body = ("M30,80 C30,66 40,58 52,58 L78,58 C90,58 100,66 100,80 C92,110 92,140 104,176 C104,186 96,192 86,192 "
                "L44,192 C34,192 26,186 26,176 C38,140 38,110 30,80Z")
    s.path(body, fill=s.grad(color, 0.3, 0.22))
    s.rect(40, 40, 50, 22, 8, fill=s.grad(cap, 0.3, 0.2), sw=4.5)
    s.path("M56,40 L60,14 C61,10 69,10 70,14 L74,40Z", fill=s.grad(cap, 0.3, 0.2), sw=4.5)
    s.circle(65, 124, 22, fill=s.grad(WHITE, 0.1, 0.1), sw=4)
    if color == food.KETCHUP:
        place(s, _tomato, 65, 126, 0.42)
    else:
        s.path("M58,114 L72,114 L74,138 L56,138Z", fill=MUSTARD, sw=3)
        s.circle(65, 112, 6, fill=MUSTARD, sw=3)
    s.path("M38,84 C34,110 34,150 38,172", stroke=WHITE, sw=7, opacity=0.55)
    if squeeze:
        s.circle(65, 10, 5.5, fill=color, sw=3)


@image("SauceRedSadow", 130, 200)
def ketchup_bottle(s):
    _bottle(s, food.KETCHUP, WHITE, True, False)


@image("SauceRedMove", 130, 200)
def ketchup_bottle_squeezed(s):
    _bottle(s, food.KETCHUP, WHITE, False, True)


@image("SauceYellowSadow", 130, 200)
def mustard_bottle(s):
    _bottle(s, food.MUSTARD_SAUCE, TOMATO, True, False)


@image("SauceYellowMove", 130, 200)
def mustard_bottle_squeezed(s):
    _bottle(s, food.MUSTARD_SAUCE, TOMATO, False, True)


@image("brush", 40, 40)
def brush(s):
    # A soft round dab: solid in the middle, fading out to the edge.
    s.circle(20, 20, 19, fill=s.radial([(0, WHITE, 1), (0.45, WHITE, 1), (1, WHITE, 0)]), stroke=False)


# Panel: 700 x 165. Its scroll view stands at (49, 14.5), 600 x 135; the done control (104) sits on
# its top-right corner at (668, 159.5), above the view, so the thumbnails never pass under it.
@image("CommonPanel", 700, 165)
def panel(s):
    s.rect(4, 12, 692, 149, 34, fill=s.grad(WOOD, 0.3, 0.25))
    s.rect(40, 18, 620, 132, 24, fill=s.grad(CREAM, 0.2, 0.1), sw=4.5)
    for x in (22, 678):
        for y in (44, 128):
            s.circle(x, y, 6, fill=s.grad(STEEL, 0.4, 0.3), sw=3)


def _decoration(fn, **kw):
    def draw(s):
        place(s, fn, s.w / 2, s.h / 2, **kw)
    return draw


# Toppings, drawn at the size they have on the sandwich (the list shows 4 at 0.8 and 5 at 0.3).
image("SW_Decoration_1", 100, 100)(_decoration(food.tomato_slice))
image("SW_Decoration_2", 90, 90)(_decoration(food.olive_ring, r=40))
image("SW_Decoration_3", 84, 84)(_decoration(food.cucumber_slice))
image("SW_Decoration_4", 150, 116)(_decoration(food.lettuce_leaf, k=0.92))
image("SW_Decoration_5", 340, 190)(_decoration(food.cheese_slice))
image("SW_Decoration_6", 96, 96)(_decoration(food.onion_ring))


# =============================================================================================
# Drink station
# =============================================================================================
# Machine: 780 x 720 at the screen centre; children are placed in its own coordinates (origin at its
# lower left corner): signs at y 428, nozzles at y 382 (tips at 366), glass at (183, 214), the
# front overlay at (390, 545). SVG y = 720 - machine y.
def my(y):
    return 720 - y


@image("Machine_1", 780, 720)
def machine(s):
    s.shadow(400, my(60), 360, 14)
    s.path("M40,%d L740,%d L740,690 C740,706 728,714 712,714 L68,714 C52,714 40,706 40,690Z" % (my(640), my(640)),
           fill=s.grad(SKY, 0.3, 0.25))
    s.path("M60,%d C60,%d 120,%d 390,%d C660,%d 720,%d 720,%dZ" % (my(620), my(700), my(716), my(716), my(716),
                                                                   my(700), my(620)),
           fill=s.grad(light(SKY, 0.25), 0.3, 0.2))
    s.rect(70, my(486), 640, 150, 30, fill=s.grad(light(SKY, 0.5), 0.2, 0.1), sw=4.5)
    # the bay where the glass stands, and its drip tray
    s.rect(70, my(330), 640, 230, 26, fill=s.linear([(0, "#2f5f7a", 1), (1, "#4f86a3", 1)]))
    s.rect(62, my(124), 656, 30, 12, fill=s.grad(STEEL, 0.35, 0.25))
    for x in range(90, 700, 30):
        s.line([(x, my(118)), (x + 12, my(118))], color=dark(STEEL, 0.3), sw=4)
    s.rect(100, my(80), 580, 40, 16, fill=s.grad(dark(SKY, 0.15), 0.2, 0.2), sw=4.5)
    for i in range(5):
        s.circle(180 + i * 105, my(60), 9, fill=[TOMATO, MUSTARD, MINT, PINK, WHITE][i], sw=3.5)
    s.shine(140, 40, 90, 10, rot=-3, opacity=0.45)


@image("Machine_2", 700, 110)
def machine_top(s):
    # The four flavour tanks behind a glass window at the top of the machine.
    s.rect(4, 4, 692, 102, 34, fill=s.grad(light(SKY, 0.15), 0.3, 0.2))
    for k in range(4):
        x = 40 + k * 160
        col = food.FLAVOUR_COLOURS[k]
        s.rect(x, 18, 140, 74, 20, fill=s.linear([(0, light(col, 0.35), 1), (1, col, 1)]), sw=4)
        for i in range(4):
            s.circle(x + 30 + i * 26, 70 - (i % 2) * 22, 5 + i % 2 * 2, fill=WHITE, stroke=False, opacity=0.6)
        s.rect(x + 12, 26, 26, 56, 10, fill=WHITE, stroke=False, opacity=0.35)


def _flavour_sign(k):
    def draw(s):
        col = food.FLAVOUR_COLOURS[k - 1]
        s.circle(48, 48, 43, fill=s.grad(light(col, 0.55), 0.3, 0.12))
        s.circle(48, 48, 36, fill=None, stroke=col, sw=5, opacity=0.8)
        place(s, food.FRUITS[k - 1], 48, 52, 0.95)
    return draw


for _k in range(1, 5):
    image("Flavor_%d" % _k, 96, 96)(_flavour_sign(_k))


# Nozzle: 120 x 120 centred at machine y 382; the tip is at SVG y 78 (machine y 364, where the drops
# start); the box reaches below the tip so that a finger a little under the tap still pours.
def _nozzle(on):
    def draw(s):
        s.rect(10, 8, 100, 50, 20, fill=s.grad(STEEL, 0.4, 0.25))
        s.path("M48,54 L72,54 L70,74 C70,79 50,79 50,74Z", fill=s.grad(light(STEEL, 0.2), 0.4, 0.25))
        s.rect(92, 4 if not on else 30, 22, 26, 9, fill=s.grad(TOMATO if on else MUSTARD, 0.3, 0.2), sw=4)
        if on:
            s.circle(60, 90, 7, fill=s.grad("#9fdcf7", 0.3, 0.2), sw=3, opacity=0.9)
        s.shine(30, 20, 14, 4, rot=-10)
    return draw


image("Nozel_0", 120, 120)(_nozzle(False))
image("Nozel_1", 120, 120)(_nozzle(True))


@image("Glass_2", 130, 180)
def glass_back(s):
    s.path(food.GLASS_OUT, fill="#e7f6fd", stroke=False, opacity=0.55)
    s.ellipse(65, 12, 58, 7, fill="#d1ecf8", stroke="#9cc6da", sw=3)


@image("Glass_1", 130, 180)
def glass_front(s):
    s.path(food.GLASS_OUT, fill=None)
    s.path("M22,30 L32,160", stroke=WHITE, sw=8, opacity=0.7)
    s.path("M104,40 L98,110", stroke=WHITE, sw=4, opacity=0.5)
    s.path("M8,12 A58,7 0 0 0 122,12", stroke=OUTLINE, sw=4)
    s.path("M24,170 Q65,178 106,170", stroke="#9cc6da", sw=5)


def _liquid(k):
    def draw(s):
        col = food.FLAVOUR_COLOURS[k - 1]
        s.path(food.GLASS_IN, fill=s.linear([(0, light(col, 0.3), 1), (1, dark(col, 0.1), 1)]), stroke=False)
        s.ellipse(65, 22, 50, 6, fill=light(col, 0.45), stroke=False)
        for x, y, r in ((46, 80, 5), (78, 120, 4), (60, 146, 3), (88, 60, 3)):
            s.circle(x, y, r, fill=WHITE, stroke=False, opacity=0.5)
    return draw


def _drop(k):
    def draw(s):
        col = food.FLAVOUR_COLOURS[k - 1]
        s.path("M30,4 C44,28 54,42 54,54 C54,68 43,76 30,76 C17,76 6,68 6,54 C6,42 16,28 30,4Z",
               fill=s.grad(col, 0.35, 0.15), stroke=False)
        s.shine(20, 52, 6, 10, rot=20, opacity=0.7)
    return draw


for _k in range(1, 5):
    image("Liquid_%d" % _k, 130, 180)(_liquid(_k))
    image("Paricle_Liquid_%d" % _k, 60, 80)(_drop(_k))


# =============================================================================================
# Eating table
# =============================================================================================
# Plates: 560 x 380 at (384, 300): wide enough for the meal at about (460, 285) and the two toasts
# at (272, 408) and (231, 396) on its upper left rim. Plate_9 is the plain one.
def _plate_img(design):
    def draw(s):
        place(s, food.plate, 280, 186, 1.0, rx=270, ry=172, rim=SKY, design=design)
    return draw


for _k in range(1, 10):
    image("Plate_%d" % _k, 560, 380)(_plate_img(_k if _k < 9 else 0))


@image("Bite", 90, 90)
def bite(s):
    # Opaque, with a scalloped edge: the shape of every bite taken out of the food.
    s.path(scallop(45, 45, 33, 8, 9), fill="#5a3a26", stroke=False)


hand.register(image)


# =============================================================================================
def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    written = set()
    for name, (w, h, fn) in sorted(IMAGES.items()):
        s = Svg(w, h)
        fn(s)
        save(OUT_DIR, name, s)
        written.add(name + ".svg")
    manifest = os.path.join(ROOT, "assets", "manifest", "images.txt")
    os.makedirs(os.path.dirname(manifest), exist_ok=True)
    # The list is in the order the game first shows its pictures (the background loader decodes
    # ahead in its order, within a budget); e2e's ImageList test keeps it so. Pictures already
    # listed keep their place, new ones go at the end in name order.
    order = []
    if os.path.exists(manifest):
        with open(manifest, encoding="utf-8") as listed:
            order = [line.strip()[: -len(".png")] for line in listed if line.strip().endswith(".png")]
    order = [name for name in order if name in IMAGES]
    order += sorted(set(IMAGES) - set(order))
    with open(manifest, "w", encoding="utf-8") as out:
        for name in order:
            out.write(name + ".png\n")
    print("wrote %d images and %d pictures of the parental gate" % (len(written), gate_words.write(ROOT)))
    import bands  # the full-screen pictures' bands, in assets/images/bands/
    bands.main()


if __name__ == "__main__":
    main()
