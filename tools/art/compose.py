#!/usr/bin/env python3
"""Lays out the built images the way the screens place them and renders one PNG per scene.

    compose.py ASSET_DIR OUT_DIR

The positions, anchors, scales, rotations, z-orders and parents below are those the screens use
(layer coordinates, y up, the visible layer from y = -128 to 1152). The pictures let the artwork be
checked for fit (food on plates, toast in the slots, glass under the nozzle, sauces on the food)
without running the game. Python standard library and rsvg-convert only.
"""

import base64
import os
import struct
import subprocess
import sys

W, H = 768, 1024
TOP = 1152  # layer y shown at the top of the picture


_data = {}


def data_uri(path):
    # embedded: the renderer does not load files from outside the picture's own folder
    if path not in _data:
        with open(path, "rb") as f:
            _data[path] = base64.b64encode(f.read()).decode("ascii")
    return _data[path]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


class Sprite:
    def __init__(self, image, x, y, z=0, scale=1.0, sx=None, sy=None, rot=0.0, anchor=(0.5, 0.5),
                 opacity=1.0, children=()):
        self.image, self.x, self.y, self.z = image, x, y, z
        self.sx = scale if sx is None else sx
        self.sy = scale if sy is None else sy
        self.rot, self.anchor, self.opacity = rot, anchor, opacity
        self.children = list(children)


def S(*a, **kw):
    return Sprite(*a, **kw)


def render_node(node, assets, out, order):
    path = os.path.join(assets, node.image)
    w, h = png_size(path)
    ax, ay = node.anchor
    out.append('<g transform="translate(%g %g) rotate(%g) scale(%g %g) translate(%g %g)" opacity="%g">' % (
        node.x, -node.y, node.rot, node.sx, node.sy, -ax * w, -(1 - ay) * h, node.opacity))
    kids = sorted(enumerate(node.children), key=lambda c: (c[1].z, c[0]))
    for _, c in kids:
        if c.z < 0:
            draw_child(c, h, assets, out)
    out.append('<image href="data:image/png;base64,%s" width="%d" height="%d"/>' % (data_uri(path), w, h))
    for _, c in kids:
        if c.z >= 0:
            draw_child(c, h, assets, out)
    out.append("</g>")


def draw_child(c, parent_h, assets, out):
    # a child's position is in its parent's coordinates: origin at the parent's lower left corner
    out.append('<g transform="translate(0 %g)">' % parent_h)
    render_node(c, assets, out, None)
    out.append("</g>")


def scene_svg(sprites, assets):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="768" height="1280"><g transform="translate(0 %d)">' % TOP]
    for _, sp in sorted(enumerate(sprites), key=lambda c: (c[1].z, c[0])):
        render_node(sp, assets, out, None)
    out.append("</g></svg>")
    return "\n".join(out)


TOP_ROW = 1094
MENU = S("setting_menu.png", 60, TOP_ROW)
PREV = S("setting_prev.png", 60, 984)
NEXT = S("setting_next.png", 708, TOP_ROW)


def frying(level, cooked):
    food_img = ["Egg_1.png", "Meet_1.png", "SW_Tikki_1.png", "HotDog_1.png"][level - 1]
    food_k = [1, 1, 0.6, 0.6][level - 1]
    cooked_img = ["Egg_Yough_7.png", "Meet_2.png", "SW_Tikki_2.png", "HotDog_2.png"][level - 1]
    raw_in_pan = ["Egg_Yough_6.png", food_img, food_img, food_img][level - 1]
    sp = [S("CommonBG.png", 384, 512), S("Stove_1.png", 384, 304), S("Stove_2.png" if not cooked else "Stove_3.png", 554, 184),
          S("Tap_1.png", 384, 399), S(cooked_img if cooked else raw_in_pan, 377, 368, z=3),
          S("Tap_2.png", 384, 399, z=5),
          S("OilBottle_1.png", 166, 717, children=[S("OilBottle_2.png", 55, 110, z=-1, opacity=200 / 255)]),
          S("OilBottle_3.png", 166, 823, z=6),
          S("TapOil_0.png", 387, 373, opacity=100 / 255), S("TapOil_1.png", 387, 373, z=4, opacity=100 / 255),
          S("TapOil_2.png", 387, 373, z=4, opacity=100 / 255),
          S("CommonPlate.png", 353, 626),
          S("Egg_3.png" if level == 1 else food_img, 353, 626, scale=food_k) if level == 1 else
          S("CommonPlate.png", 353, 626, opacity=0),
          S("Salt_1.png", 552, 670, children=[S("Salt_2.png", 11.5, 23.5, z=-1)]),
          S("Pepper_1.png", 665, 650, children=[S("Pepper_2.png", 11.5, 23.5, z=-1)]),
          S("SaltUse.png", 420, 390, z=3), S("PepperUse.png", 350, 350, z=3),
          S("ProgressBG.png", 384, TOP_ROW, z=6, children=[S("ProgressBAR.png", 185, 39)]),
          MENU, NEXT]
    return sp


def frying_carry(level):
    """The raw food carried over the pan: its box must hold the drop point (386, 370)."""
    food_img = ["Egg_1.png", "Meet_1.png", "SW_Tikki_1.png", "HotDog_1.png"][level - 1]
    food_k = [1, 1, 0.6, 0.6][level - 1]
    sp = frying(level, False)[:4] + [S("Tap_2.png", 384, 399, z=5), S(food_img, 386, 370 + 40 - 40, z=15, scale=food_k),
                                     S("Egg_Yough_3.png", 403, 478, z=5) if level == 1 else S("Bite.png", 386, 370, z=16, scale=0.1),
                                     S("OilBottle_1.png", 496, 545, rot=-60, z=15,
                                       children=[S("OilBottle_2.png", 55, 110, z=-1, opacity=200 / 255)]),
                                     S("Oil_Pour_1.png", 394, 585, z=4, anchor=(1, 1)),
                                     S("Oil_Pour_2.png", 384, 362, z=4, anchor=(0, 0), opacity=0.5),
                                     S("Salt_1.png", 426, 587, rot=-160, z=15)]
    return sp


def toaster(pushed, toasted):
    dy = -170 if pushed else 0
    bread = "Bread_2.png" if toasted else "Bread_1.png"
    return [S("CommonBG.png", 384, 512), S("Toaster_1.png", 384, 350), S("Toaster_2.png", 384, 350, z=5),
            S("Toaster_3.png", 384, 350, z=10), S("Toaster_Switch.png", 614, 432 + dy),
            S(bread, 372, 573 + dy, z=3), S(bread, 372, 519 + dy, z=7), MENU, PREV, NEXT] + (
        [S("Toaster_Glow.png", 372, 517, z=4), S("Toaster_Glow.png", 372, 463, z=8)] if pushed else [])


def panel(thumbs, scale_of):
    pw, ph = png_size_cache["CommonPanel.png"]
    kids = [S("setting_done.png", 668, 159.5)]
    for i, img in enumerate(thumbs):
        x = (115 if "Decoration" in img else 110) + 200 * i + 49
        y = (ph - 30) / 2 + 14.5
        if x < 49 + pw - 100:
            kids.append(S(img, x, y, scale=scale_of(i)))
    return S("CommonPanel.png", 384, 808, children=kids)


def sandwich(stage):
    sp = [S("CommonBG.png", 384, 512), S("Plate_9.png", 384, 292), S("SW_Bread.png", 384, 292), MENU, PREV, NEXT]
    if stage == 0:
        sp += [S("CommonPlate.png", 384, 623), S("SW_Tikki_2.png", 384, 623, scale=0.6)]
        return sp
    sp += [S("SW_Tikki_2.png", 393, 317, z=1), S("SauceRed.png", 407, 342, z=2),
           S("SauceYellow.png", 385, 301, z=2, opacity=1 if stage >= 2 else 0)]
    if stage == 1:
        # the ketchup bottle held at a finger in the sauce's box: the nozzle is 30 left, 80 below
        sp += [S("SauceRedMove.png", 430, 420, rot=-160, z=15), S("brush.png", 400, 340, z=16)]
    if stage == 2:
        sp += [S("SauceYellowSadow.png", 384, 677),
               panel(["SW_Decoration_%d.png" % (i + 1) for i in range(6)],
                     lambda i: {3: 0.8, 4: 0.3}.get(i, 1.0))]
    if stage == 3:
        spots = {0: [(296, 304), (394, 364), (491, 325)], 1: [(387, 389), (538, 328), (234, 304), (404, 232)],
                 2: [(406, 379), (264, 309)], 3: [(390, 359), (514, 317), (282, 323)], 5: [(384, 384), (254, 306)]}
        for k, lst in spots.items():
            for x, y in lst:
                sp.append(S("SW_Decoration_%d.png" % (k + 1), x, y, z=10))
        sp.append(S("SW_Decoration_5.png", 386, 313, z=10, opacity=0.9))
        sp.append(S("SW_Bread.png", 384, 342, z=11))
    return sp


def hotdog(stage):
    sp = [S("CommonBG.png", 384, 512), S("Plate_9.png", 384, 292), S("HD_Bread_1.png", 384, 292),
          S("HD_Bread_2.png", 384, 292, z=4), MENU, PREV, NEXT]
    if stage == 0:
        sp += [S("CommonPlate.png", 384, 623), S("HotDog_3.png", 384, 623, scale=0.6),
               S("HotDog_3.png", 395, 309, z=15, scale=0.6, opacity=0.5)]
        return sp
    sp += [S("HotDog_3.png", 386, 276, z=1), S("SauceRed.png", 430, 267, z=2),
           S("SauceYellow.png", 309, 271, z=2, sy=-1, opacity=1 if stage >= 2 else 0)]
    if stage == 1:
        sp += [S("SauceRedMove.png", 460, 350, rot=-160, z=15), S("SauceYellowSadow.png", 384, 677)]
    return sp


def drink(index, fill):
    mx, my = 384 - 390, 512 - 360
    gx = 183 + 140 * index
    kids = [S("Machine_2.png", 390, 545, z=10)]
    for k in range(4):
        kids.append(S("Flavor_%d.png" % (k + 1), 180 + 140 * k, 428, z=9))
        kids.append(S("Nozel_1.png" if k == index else "Nozel_0.png", 180 + 140 * k, 382, z=8))
    gw, gh = png_size_cache["Glass_2.png"]
    lw, lh = png_size_cache["Liquid_1.png"]
    kids.append(S("Glass_2.png", gx, 214, children=[S("Liquid_%d.png" % (index + 1), gw / 2, gh / 2)]))
    kids.append(S("Glass_1.png", gx, 214, z=7))
    for i, y in enumerate((340, 300, 260)):
        kids.append(S("Paricle_Liquid_%d.png" % (index + 1), [181, 323, 462, 602][index], y, z=2, scale=0.3))
    del mx, my
    return [S("CommonBG.png", 384, 512), S("Machine_1.png", 384, 512, children=kids), MENU, PREV, NEXT]


def eating(level, plate=9, with_panel=False):
    meal = [("Egg_Yough_7.png", 470, 290, 1.0, 0), ("Meet_2.png", 458, 283, 1.6, -60),
            ("SW_Complete.png", 453, 266, 0.8, 0), ("HD_Complete.png", 440, 281, 0.8, -20)][level - 1]
    gw, gh = png_size_cache["Glass_2.png"]
    sp = [S("CommonBGEating.png", 384, 512), S("Plate_%d.png" % plate, 384, 300),
          S(meal[0], meal[1], meal[2], z=2, scale=meal[3], rot=meal[4]),
          S("Bread_2.png", 272, 408, z=1, sx=0.8, sy=-0.8), S("Bread_2.png", 231, 396, z=1, sx=0.8, sy=-0.8, rot=-20),
          S("Glass_2.png", 632, 596, children=[S("Liquid_%d.png" % (level), gw / 2, gh / 2)]), S("Glass_1.png", 632, 596),
          S("Bite.png", 480, 300, z=6, opacity=0.6),
          MENU, S("setting_replay.png", 698, 1084)]
    if with_panel:
        sp.append(panel(["Plate_%d.png" % (k + 1) for k in range(8)], lambda i: 0.25))
    return sp


def menus():
    return {
        "main": [S("CommonBG.png", 384, 512), S("MS_MoreApp.png", 121, 455), S("MS_Sound_1.png", 642, 462),
                 S("MS_PlayBG.png", 384, 284), S("MS_Play.png", 387, 257), S("MS_Title.png", 384, 787)],
        "exit": [S("CommonBG.png", 384, 512), S("MS_PlayBG.png", 384, 284), S("MS_Play.png", 387, 257),
                 S("MS_Title.png", 384, 787),
                 S("Exit_Popup.png", 384, 512, z=1000, children=[S("Exit_Popup_No.png", 147.5, 81.69),
                                                                  S("Exit_Popup_Yes.png", 367.1, 81.69)])],
        "levels_locked": [S("LS_BG.png", 384, 512), S("LS_Friend.png", 384, 85, anchor=(0.5, 0.05)),
                          S("LS_Level_3.png", 384, 1154, anchor=(0.5, 0.9), opacity=150 / 255,
                            children=[S("LS_Level_Lock.png", 260, 400, z=-1), S("btnVideos.png", 260, 400 - 150)]),
                          S("LS_Prev.png", 60, 135), S("LS_Next.png", 708, 135), S("setting_home.png", 60, 1094)],
        "loading": [S("LoadingBG.png", 384, 512), S("Loading_1.png", 384, 250, z=2), S("MS_Title.png", 384, 787, z=2)] +
                   [S("LoadingItem_%d.png" % (i + 1), 60 + (i % 7) * 108, 1000 - (i // 7) * 520 - (i % 3) * 60, z=1)
                    for i in range(14)],
        "splash": [S("splash-screen.png", 384, 512)],
    }


png_size_cache = {}


def main():
    assets, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for name in os.listdir(assets):
        if name.endswith(".png"):
            png_size_cache[name] = png_size(os.path.join(assets, name))
    scenes = dict(menus())
    for lv in range(1, 5):
        scenes["fry_%d_raw" % lv] = frying_carry(lv)
        scenes["fry_%d_cooked" % lv] = frying(lv, True)
        scenes["eat_%d" % lv] = eating(lv, plate=lv + 2 if lv > 1 else 9, with_panel=(lv == 1))
    scenes["toaster_up"] = toaster(False, False)
    scenes["toaster_down"] = toaster(True, False)
    scenes["toaster_done"] = toaster(False, True)
    for st in range(4):
        scenes["sandwich_%d" % st] = sandwich(st)
    for st in range(3):
        scenes["hotdog_%d" % st] = hotdog(st)
    scenes["drink_1"] = drink(0, 100)
    scenes["drink_3"] = drink(2, 100)
    for name, sprites in sorted(scenes.items()):
        svg_path = os.path.join(out_dir, name + ".svg")
        with open(svg_path, "w") as f:
            f.write(scene_svg(sprites, assets))
        subprocess.run(["rsvg-convert", "-o", os.path.join(out_dir, name + ".png"), svg_path], check=True)
    print("composed %d scenes into %s" % (len(scenes), out_dir))


if __name__ == "__main__":
    main()
