#!/usr/bin/env python3
"""Writes the band pictures of the full-screen backgrounds into assets/images/bands/.

A window of another shape than the design's 3:5 shows bands beside the picture (left and right in
landscape, above and below on tall phones). They are filled with more of the same place: each
background's room, sky or table drawn again by the rules that drew the picture, over a world that
reaches as far as a 21:9 window (and a 9:21 one) shows. Only the ground is continued: the wall's
tiles and the counter run on, the sky and the grass go on beside level selection's rail, the cloth's
stripes keep their one vanishing point, the rays keep their one centre. What stands on a background
(pans, plates, toast, shelves, the window, the picture frame, flowers, the bunting) is drawn once,
in the picture itself.

The picture's own SVG is left exactly as make_images.py writes it: the bands are separate strips
cropped from the world by their viewBox, so their pixels meet the picture's without a seam. Every
paint the picture takes from a shape's bounding box is given here in world units with the same
mapping, so colours run on across the edge instead of starting again.

Strips, in picture units (the picture is 768 x 1280, y down):
  Band_NAME_L1..L3  384 x 1280 each, laid leftwards from the picture's left edge (x -384..0, ...)
  Band_NAME_R1..R3  the same rightwards from its right edge (x 768..1152, ...)
  Band_NAME_T       768 x 272 above it (y -272..0), Band_NAME_B the same below (y 1280..1552)
Three side strips reach a 64:27 window, one strip above and below a 27:64 one. Split this way, a
window loads only the strips it shows: a square one a strip on each side, a 16:9 one two.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svglib import MINT, OUTLINE, TOMATO, WHITE, WOOD, Svg, dark, f, light  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT_DIR = os.path.join(ROOT, "assets", "images", "bands")

W, H = 768, 1280          # the picture
SIDE, SIDES = 384, 3      # side strips: width and how many each side
TOP = 272                 # height of the strip above and of the one below
X0, X1 = -SIDE * SIDES, W + SIDE * SIDES
Y0, Y1 = -TOP, H + TOP


# ---- paints of the picture, in world units ----------------------------------------------------------
# svglib's paints are relative to the bounding box of the shape they fill; the same paint given
# userSpaceOnUse with the box as its transform colours every point of the world as the picture's shape
# coloured it, and pads beyond.
def _box(box):
    x, y, w, h = box
    return 'gradientUnits="userSpaceOnUse" gradientTransform="matrix(%s 0 0 %s %s %s)"' % (f(w), f(h), f(x), f(y))


def _stops(stops):
    return "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(o), c, f(a)) for o, c, a in stops)


def linear(s, stops, box, x1=0, y1=0, x2=0, y2=1):
    gid = s._id("wl")
    s.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s" %s>%s</linearGradient>'
                  % (gid, f(x1), f(y1), f(x2), f(y2), _box(box), _stops(stops)))
    return "url(#%s)" % gid


def radial(s, stops, box, cx, cy, r):
    gid = s._id("wr")
    s.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s" %s>%s</radialGradient>'
                  % (gid, f(cx), f(cy), f(r), f(cx), f(cy), _box(box), _stops(stops)))
    return "url(#%s)" % gid


def grad(s, base, lit, shade, box):
    """svglib's object gradient (Svg.grad) over `box`."""
    return linear(s, [(0, light(base, lit), 1), (0.55, base, 1), (1, dark(base, shade), 1)], box,
                  0.1, 0, 0.55, 1)


# ---- curves that run on ---------------------------------------------------------------------------
def _cubic_y_range(p0, p1, p2, p3):
    ys = [p0[1] * (1 - t) ** 3 + 3 * p1[1] * (1 - t) ** 2 * t + 3 * p2[1] * (1 - t) * t * t + p3[1] * t ** 3
          for t in (i / 2000 for i in range(2001))]
    return min(ys), max(ys)


def wave(p0, p1, p2, p3, left, right):
    """The cubic p0..p3 continued both ways, smoothly, by turning it half round about each end in turn
    (a point reflection: the line goes on rising where it rose, not mirrored back), until it spans
    left..right. Returns the path's points as a list of cubic segments."""
    segs = [(p0, p1, p2, p3)]
    while segs[-1][3][0] < right:
        a, b, c, d = segs[-1]
        segs.append((d, (2 * d[0] - c[0], 2 * d[1] - c[1]), (2 * d[0] - b[0], 2 * d[1] - b[1]),
                     (2 * d[0] - a[0], 2 * d[1] - a[1])))
    while segs[0][0][0] > left:
        a, b, c, d = segs[0]
        segs.insert(0, ((2 * a[0] - d[0], 2 * a[1] - d[1]), (2 * a[0] - c[0], 2 * a[1] - c[1]),
                        (2 * a[0] - b[0], 2 * a[1] - b[1]), a))
    return segs


def wave_d(segs):
    d = "M%s,%s" % (f(segs[0][0][0]), f(segs[0][0][1]))
    for _, b, c, e in segs:
        d += " C%s,%s %s,%s %s,%s" % (f(b[0]), f(b[1]), f(c[0]), f(c[1]), f(e[0]), f(e[1]))
    return d


def rays(s, cx, cy, n, half, first, opacity, length=4000):
    """The sunburst: n wedges from (cx, cy), the k-th from first + 2 pi k / n to half further. Longer
    than the picture's (the wedge's sides are the same lines, so inside the picture nothing moves)."""
    for i in range(n):
        a1 = first(i)
        a2 = a1 + half
        s.path("M%d,%d L%s,%s L%s,%sZ" % (cx, cy, f(cx + length * math.cos(a1)), f(cy + length * math.sin(a1)),
                                          f(cx + length * math.cos(a2)), f(cy + length * math.sin(a2))),
               fill=WHITE, stroke=False, opacity=opacity)


# ---- the grounds ------------------------------------------------------------------------------------
def _everywhere(s, fill, top=Y0, bottom=Y1, **kw):
    s.rect(X0 - 20, top, X1 - X0 + 40, bottom - top, fill=fill, stroke=False, **kw)


def tiled_wall(s, tile):
    _everywhere(s, linear(s, [(0, light(tile, 0.55), 1), (1, light(tile, 0.25), 1)], (0, 0, W, H)))
    first = (Y0 // 64) * 64
    for y in range(first, Y1, 64):
        s.line([(X0 - 20, y), (X1 + 20, y)], color=light(tile, 0.7), sw=4)
    for y in range(first, Y1, 64):
        row = y // 64
        start = (X0 // 64) * 64 - (32 if row % 2 else 0)
        for x in range(start, X1 + 64, 64):
            s.line([(x, y), (x, y + 64)], color=light(tile, 0.7), sw=4)


def counter_run(s, top, color=WOOD):
    """The counter of make_images.counter, on across the world and down towards the viewer."""
    _everywhere(s, linear(s, [(0, light(color, 0.15), 1), (1, dark(color, 0.2), 1)], (0, top, W, H - top)),
                top=top)
    s.rect(X0 - 30, top - 10, X1 - X0 + 60, 34, 8, fill=grad(s, light(color, 0.2), 0.3, 0.2, (-10, top - 10, 788, 34)))
    for y in range(top + 90, Y1 + 110, 110):
        segs = wave((0, y), (200, y - 14), (420, y + 12), (768, y - 6), X0 - 40, X1 + 40)
        s.path(wave_d(segs), stroke=dark(color, 0.12), sw=4, opacity=0.5)


def kitchen(s):
    tiled_wall(s, MINT)
    counter_run(s, 1152 - 760)


def dining(s):
    _everywhere(s, linear(s, [(0, "#ffe7bd", 1), (1, "#ffd59a", 1)], (0, 0, W, H)))
    for x in range((X0 // 48) * 48, X1 + 48, 48):
        s.rect(x, Y0, 24, Y1 - Y0, fill="#ffffff", stroke=False, opacity=0.18)
    top = 1152 - 800
    _everywhere(s, "#fffaf0", top=top)
    clip = s.clip('<rect x="%d" y="%d" width="%d" height="%d"/>' % (X0 - 20, top, X1 - X0 + 40, Y1 - top))
    s.group(clip=clip)
    # Each stripe keeps its two edges, the lines from (x, top) through (1.6 x - 230, 1300) and from
    # (x + 30, top) through (1.6 x - 182, 1300): they all meet at one vanishing point above the table.
    bottom = Y1 + 60
    k = (bottom - top) / (1300.0 - top)
    for x in range(-200 - 60 * 30, 2400, 60):
        left = x + (1.6 * x - 230 - x) * k
        right = x + 30 + (1.6 * x - 182 - x - 30) * k
        s.path("M%d,%d L%s,%s L%s,%s L%d,%dZ" % (x, top, f(left), bottom, f(right), bottom, x + 30, top),
               fill=TOMATO, stroke=False, opacity=0.55)
    for y in range(top + 40, Y1 + 90, 90):
        s.rect(X0 - 30, y, X1 - X0 + 60, 44, fill=TOMATO, stroke=False, opacity=0.4)
    s.end()
    s.rect(X0 - 30, top - 8, X1 - X0 + 60, 18, 6, fill=grad(s, "#ffffff", 0.1, 0.15, (-10, top - 8, 788, 18)), sw=4)


def meadow(s):
    _everywhere(s, linear(s, [(0, "#9fdcf7", 1), (1, "#e6f7ff", 1)], (0, 0, W, H)))
    rays(s, 384, 1500, 9, 0.18, lambda i: math.radians(-90 + (i - 4) * 20) - 0.09, 0.22)
    _everywhere(s, linear(s, [(0, light(MINT, 0.2), 1), (1, dark(MINT, 0.15), 1)], (0, 1152 - 260, W, 400)),
                top=1152 - 260)
    hill = ((0, 852), (200, 792), (520, 902), (768, 832))
    low, _ = _cubic_y_range(*hill)
    segs = wave(*hill, X0 - 40, X1 + 40)
    s.path(wave_d(segs) + " L%s,%s L%s,%sZ" % (f(segs[-1][3][0]), Y1 + 20, f(segs[0][0][0]), Y1 + 20),
           fill=grad(s, MINT, 0.2, 0.15, (0, low, W, H - low)), stroke=False)
    # The rail ends just past the picture's edges with its rounded ends, and the bunting's string is
    # tied to them; the rail itself, its flags and the rest of the string are the picture's.
    for tie, x in (("M0,60 Q-14,55.6 -22,40", -30), ("M768,60 Q782,55.6 790,40", 748)):
        s.path(tie, stroke=OUTLINE, sw=3)
        s.rect(x, 18, 50, 28, 10, fill=grad(s, WOOD, 0.3, 0.2, (-10, 18, 788, 28)))


def sunny_room(s, centre_y, gradient, n, opacity):
    fill = radial(s, gradient[0], (0, 0, W, H), *gradient[1])
    _everywhere(s, fill)
    rays(s, 384, centre_y, n, math.pi / n, lambda i: 2 * math.pi * i / n, opacity)


def loading(s):
    sunny_room(s, 1152 - 600, ([(0, "#fff3cf", 1), (1, "#ffc95c", 1)], (0.5, 0.5, 0.7)), 24, 0.25)
    hill = ((0, 1032), (200, 982), (560, 1062), (768, 1002))
    low, _ = _cubic_y_range(*hill)
    segs = wave(*hill, X0 - 40, X1 + 40)
    s.path(wave_d(segs) + " L%s,%s L%s,%sZ" % (f(segs[-1][3][0]), Y1 + 20, f(segs[0][0][0]), Y1 + 20),
           fill=grad(s, TOMATO, 0.3, 0.2, (0, low, W, H - low)), stroke=False)
    for x in range(-40 - 80 * 16, X1 + 80, 80):
        s.circle(x, 1152 - 60, 14, fill=WHITE, stroke=False, opacity=0.6)


def splash(s):
    sunny_room(s, 560, ([(0, "#fff6dc", 1), (1, "#ffc463", 1)], (0.5, 0.42, 0.75)), 20, 0.22)
    counter_run(s, 880)
    # The pan's handle reaches past the picture's right edge: its tip is drawn in the band, the pan
    # itself (under the picture) is not seen there.
    import make_images  # noqa: E402 (it imports this module's caller; loaded only when drawing)
    from food import place  # noqa: E402
    place(s, make_images._pan_top, 384, 600, 1.25)


WORLDS = {
    "CommonBG": kitchen,
    "CommonBGEating": dining,
    "LS_BG": meadow,
    "LoadingBG": loading,
    "splash-screen": splash,
}


def strips():
    """(suffix, x, y, width, height) of every strip, in picture units."""
    out = []
    for k in range(1, SIDES + 1):
        out.append(("L%d" % k, -SIDE * k, 0, SIDE, H))
        out.append(("R%d" % k, W + SIDE * (k - 1), 0, SIDE, H))
    out.append(("T", 0, -TOP, W, TOP))
    out.append(("B", 0, H, W, TOP))
    return out


def cropped(svg, x, y, w, h):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, x, y, w, h, "".join(svg.defs), "\n".join(svg.body)))


def main(out_dir=OUT_DIR):
    os.makedirs(out_dir, exist_ok=True)
    count = 0
    for name, draw in sorted(WORLDS.items()):
        world = Svg(X1 - X0, Y1 - Y0)
        draw(world)
        for suffix, x, y, w, h in strips():
            with open(os.path.join(out_dir, "Band_%s_%s.svg" % (name, suffix)), "w", encoding="utf-8") as out:
                out.write(cropped(world, x, y, w, h))
            count += 1
    print("wrote %d band strips" % count)


if __name__ == "__main__":
    main()
