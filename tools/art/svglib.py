"""Shared pieces of the game's artwork: palette, outline, gradients, highlights, shadows.

Every picture is built on an Svg canvas. A shape gets the dark brown outline, one gentle gradient
lit from the top left and, when asked, one soft white highlight. Things that stand on a surface get
a soft contact shadow under them.
"""

import math
import os

OUTLINE = "#4a2a17"   # dark brown outline of every object
STROKE = 5.5          # outline width in units at the size drawn

# The one palette of the game.
CREAM = "#fff1d2"
TOMATO = "#e8483b"
MUSTARD = "#f6b42e"
MINT = "#6fd3ae"
SKY = "#5fbfea"
WOOD = "#b7773f"
# Shades derived from the palette for food and details.
WHITE = "#ffffff"
YOLK = "#ffb319"
CRUST = "#c77a2c"
TOAST = "#d9913a"
MEAT_RAW = "#e9707a"
MEAT_COOKED = "#8f4a26"
LEAF = "#6cc04a"
STEEL = "#8d9cab"
DARK = "#5a3a26"
ORANGE = "#ff9a1f"
BERRY = "#e8455f"
LIME = "#8bd33b"
BLUEBERRY = "#6a63d8"
PINK = "#ff8fb0"


def _hex(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def mix(c1, c2, t):
    """Colour between c1 (t = 0) and c2 (t = 1)."""
    a, b = _hex(c1), _hex(c2)
    return "#%02x%02x%02x" % tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def light(c, t=0.35):
    return mix(c, "#ffffff", t)


def dark(c, t=0.2):
    return mix(c, "#2a140a", t)


def f(v):
    """Number for an attribute, without trailing zeros."""
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


def smooth_closed(points, tension=1.0):
    """A closed smooth path through the points (Catmull-Rom turned into cubic curves)."""
    n = len(points)
    d = "M%s,%s" % (f(points[0][0]), f(points[0][1]))
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d + " Z"


def smooth_open(points, tension=1.0):
    n = len(points)
    d = "M%s,%s" % (f(points[0][0]), f(points[0][1]))
    for i in range(n - 1):
        p0 = points[i - 1] if i > 0 else points[i]
        p1, p2 = points[i], points[i + 1]
        p3 = points[i + 2] if i + 2 < n else points[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d


def blob(cx, cy, rx, ry, n=10, wobble=0.08, seed=1, rot=0.0):
    """Points of a rounded, slightly irregular blob."""
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n + rot
        w = 1 + wobble * math.sin(seed * 12.9898 + i * 78.233) * math.cos(seed * 4.1 + i * 1.7)
        out.append((cx + rx * w * math.cos(a), cy + ry * w * math.sin(a)))
    return out


def scallop(cx, cy, r, bumps, depth):
    """Path of a circle with rounded bumps around its edge."""
    d = ""
    for i in range(bumps * 8 + 1):
        a = 2 * math.pi * i / (bumps * 8)
        rr = r + depth * abs(math.sin(a * bumps / 2))
        x, y = cx + rr * math.cos(a), cy + rr * math.sin(a)
        d += ("M" if i == 0 else "L") + "%s,%s " % (f(x), f(y))
    return d + "Z"


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


class Svg:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.defs = []
        self.body = []
        self.ids = 0
        self.filters = {}

    def _id(self, prefix):
        self.ids += 1
        return "%s%d" % (prefix, self.ids)

    # ---- paints ---------------------------------------------------------------------------------
    def grad(self, base, lit=0.38, shade=0.22, horizontal=False):
        """The one gentle gradient of an object: light at the top left, a little darker below right."""
        gid = self._id("g")
        x2, y2 = ("1", "0.35") if horizontal else ("0.55", "1")
        self.defs.append(
            '<linearGradient id="%s" x1="0.1" y1="0" x2="%s" y2="%s">'
            '<stop offset="0" stop-color="%s"/><stop offset="0.55" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>'
            % (gid, x2, y2, light(base, lit), base, dark(base, shade)))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        """Radial paint from (offset, colour, opacity) stops."""
        gid = self._id("r")
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(o), c, f(a))
                    for o, c, a in stops)
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s">%s</radialGradient>'
                         % (gid, f(cx), f(cy), f(r), f(fx), f(fy), s))
        return "url(#%s)" % gid

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = self._id("l")
        s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(o), c, f(a))
                    for o, c, a in stops)
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, f(x1), f(y1), f(x2), f(y2), s))
        return "url(#%s)" % gid

    def blur(self, amount):
        key = f(amount)
        if key not in self.filters:
            fid = self._id("b")
            self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                             '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, key))
            self.filters[key] = fid
        return "url(#%s)" % self.filters[key]

    def clip(self, inner):
        cid = self._id("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, inner))
        return "url(#%s)" % cid

    # ---- drawing --------------------------------------------------------------------------------
    def raw(self, xml):
        self.body.append(xml)

    def group(self, transform=None, opacity=None, clip=None):
        a = ""
        if transform:
            a += ' transform="%s"' % transform
        if opacity is not None:
            a += ' opacity="%s"' % f(opacity)
        if clip:
            a += ' clip-path="%s"' % clip
        self.body.append("<g%s>" % a)

    def end(self):
        self.body.append("</g>")

    def _style(self, fill, stroke, sw, opacity, extra):
        s = ' fill="%s"' % (fill if fill else "none")
        if stroke:
            s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
                OUTLINE if stroke is True else stroke, f(sw))
        if opacity is not None:
            s += ' opacity="%s"' % f(opacity)
        return s + extra

    def path(self, d, fill=None, stroke=True, sw=STROKE, opacity=None, extra=""):
        self.body.append('<path d="%s"%s/>' % (d, self._style(fill, stroke, sw, opacity, extra)))

    def ellipse(self, cx, cy, rx, ry, fill=None, stroke=True, sw=STROKE, opacity=None, extra=""):
        self.body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>' % (
            f(cx), f(cy), f(rx), f(ry), self._style(fill, stroke, sw, opacity, extra)))

    def circle(self, cx, cy, r, fill=None, stroke=True, sw=STROKE, opacity=None, extra=""):
        self.ellipse(cx, cy, r, r, fill, stroke, sw, opacity, extra)

    def rect(self, x, y, w, h, r=0, fill=None, stroke=True, sw=STROKE, opacity=None, extra=""):
        self.body.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s"%s/>' % (
            f(x), f(y), f(w), f(h), f(r), self._style(fill, stroke, sw, opacity, extra)))

    def poly(self, points, fill=None, stroke=True, sw=STROKE, opacity=None, extra=""):
        self.body.append('<polygon points="%s"%s/>' % (pts(points), self._style(fill, stroke, sw, opacity, extra)))

    def line(self, points, color=OUTLINE, sw=STROKE, opacity=None, extra=""):
        self.body.append('<polyline points="%s"%s/>' % (pts(points), self._style(None, color, sw, opacity, extra)))

    def text(self, x, y, s, size, fill, extra=""):
        s = s.replace("&", "&amp;")
        self.body.append('<text x="%s" y="%s" font-family="DejaVu Sans" font-weight="bold" font-size="%s" '
                         'fill="%s"%s>%s</text>' % (f(x), f(y), f(size), fill, extra, s))

    # ---- the shared looks -------------------------------------------------------------------------
    def shadow(self, cx, cy, rx, ry, opacity=0.25, soft=None):
        """Soft contact shadow under something that stands on a surface.

        The blur reaches about 2.5 times `soft` (its standard deviation, by default a third of ry)
        beyond the ellipse: keep that much room to the image's edge, or the shadow is cut off there
        and shows as a faint straight line."""
        soft = max(1.5, ry * 0.35) if soft is None else soft
        self.ellipse(cx, cy, rx, ry, fill="#3a1f10", stroke=False, opacity=opacity,
                     extra=' filter="%s"' % self.blur(soft))

    def shine(self, cx, cy, rx, ry, rot=-30, opacity=0.55):
        """The one soft highlight of an object, at its top left."""
        self.ellipse(0, 0, rx, ry, fill="#ffffff", stroke=False, opacity=opacity,
                     extra=' transform="translate(%s %s) rotate(%s)"' % (f(cx), f(cy), f(rot)))

    def shine_path(self, d, opacity=0.5):
        self.path(d, fill="#ffffff", stroke=False, opacity=opacity)

    def svg(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                '<defs>%s</defs>\n%s\n</svg>\n' % (self.w, self.h, self.w, self.h, "".join(self.defs),
                                                    "\n".join(self.body)))


def save(folder, name, svg):
    path = os.path.join(folder, name + ".svg")
    with open(path, "w", encoding="utf-8") as out:
        out.write(svg.svg())
    return path
