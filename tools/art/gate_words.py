"""The parental gate's words in every language the game speaks to grown-ups.

The gate spells a three-digit number in words for a grown-up to type on its keypad; the card says in
a few lines what it wants. Both come from LANGUAGES below, one row per language: its code (the first
part of a locale name, as LANG=de_DE.UTF-8 or a browser's "de-AT" give it), the ten digits' words
and the card's lines. Each row becomes, under assets/images/host/:

  Host_Word_<code>_<digit>.svg   a pill with the digit's word (0 to 9)
  Host_GateText_<code>.svg       the card's title, instruction and hint, over the card's own size

The letters are drawn white and the game tints them with INK: a picture of one grey and its
alpha is stored in about two thirds of the bytes of a coloured one, which the browser downloads for
every language. The text stays text: the build renders it with rsvg-convert in FONT, from the Debian package named
in tools/packages.txt, which covers every letter of the table (Cyrillic, Polish and Turkish ones
included; check() says so before anything is written). The words are measured with the font's own
advance widths, so a long word is set smaller to stay inside its pill rather than being cut.

Adding a language: a row here, the code in overlayhost/GateLanguages.cpp, then run
tools/art/make_images.py and commit what it writes (CONTRIBUTING.md says the rest).
"""

import os
import struct
import subprocess

from svglib import f

FONT = "Comfortaa"  # bold; Debian's fonts-comfortaa
FONT_PACKAGE = "fonts-comfortaa"

# code, the ten digits' words, (the card's title, its instruction: wrapped to two lines at most)
LANGUAGES = [
    ("en", ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"],
     ("For grown-ups", "To open a web page outside the game, type this number:")),
    ("es", ["cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"],
     ("Para adultos", "Para abrir una página web fuera del juego, escribe este número:")),
    ("fr", ["zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"],
     ("Pour les adultes", "Pour ouvrir une page web hors du jeu, tapez ce nombre :")),
    ("de", ["null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"],
     ("Für Erwachsene", "Um eine Webseite außerhalb des Spiels zu öffnen, tippen Sie diese Zahl:")),
    ("pt", ["zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"],
     ("Para adultos", "Para abrir uma página web fora do jogo, digite este número:")),
    ("it", ["zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"],
     ("Per gli adulti", "Per aprire una pagina web fuori dal gioco, digita questo numero:")),
    ("nl", ["nul", "een", "twee", "drie", "vier", "vijf", "zes", "zeven", "acht", "negen"],
     ("Voor volwassenen", "Om een webpagina buiten het spel te openen, typ dit getal:")),
    ("pl", ["zero", "jeden", "dwa", "trzy", "cztery", "pięć", "sześć", "siedem", "osiem", "dziewięć"],
     ("Dla dorosłych", "Aby otworzyć stronę internetową poza grą, wpisz tę liczbę:")),
    ("tr", ["sıfır", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz"],
     ("Yetişkinler için", "Oyunun dışında bir web sayfası açmak için bu sayıyı yazın:")),
    ("ru", ["ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"],
     ("Для взрослых", "Чтобы открыть веб-страницу вне игры, наберите это число:")),
]

# A word, drawn over the shared pill Host_WordPill.svg: the game places three of them 192 units apart
# on the card (OverlayHost.cpp). Only the letters are in each language's picture, which keeps the
# browser's download small.
WORD_W, WORD_H = 176, 70
WORD_SIZE = 36  # font size, made smaller for a language whose longest word would not fit
WORD_PAD = 16  # free space at each end of the longest word
# The card (Host_Gate.svg) is 660 x 900; its lines are centred, with this much free at each side.
CARD_W, CARD_H = 660, 900
CARD_PAD = 26
TITLE = (62, 40)  # baseline from the top, font size (bold)
# The instruction's two lines: their baselines; the words' pills begin below the second.
INSTRUCTION = ((106, 138), 27)
INK = "#4a2a17"  # the tint the game gives the letters (kGateInk in OverlayHost.cpp)


# ---- The font's advance widths (enough of the TrueType format for that) --------------------------
class Font:
    """Advance widths of a TrueType font's characters, in units of its em."""

    def __init__(self, path):
        with open(path, "rb") as fh:
            data = fh.read()
        tables = {}
        count = struct.unpack(">H", data[4:6])[0]
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode("latin-1")] = data[offset:offset + length]
        self.em = struct.unpack(">H", tables["head"][18:20])[0]
        metrics = struct.unpack(">H", tables["hhea"][34:36])[0]
        hmtx = tables["hmtx"]
        self.advances = [struct.unpack(">H", hmtx[4 * i:4 * i + 2])[0] for i in range(metrics)]
        self.glyphs = self._cmap(tables["cmap"])

    @staticmethod
    def _cmap(cmap):
        """Character to glyph from the Unicode subtable (format 4)."""
        count = struct.unpack(">H", cmap[2:4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
            if (platform, encoding) not in ((3, 1), (0, 3)):
                continue
            sub = cmap[offset:]
            if struct.unpack(">H", sub[0:2])[0] != 4:
                continue
            segs = struct.unpack(">H", sub[6:8])[0] // 2
            ends = struct.unpack(">%dH" % segs, sub[14:14 + 2 * segs])
            at = 16 + 2 * segs
            starts = struct.unpack(">%dH" % segs, sub[at:at + 2 * segs])
            deltas = struct.unpack(">%dh" % segs, sub[at + 2 * segs:at + 4 * segs])
            ranges_at = at + 4 * segs
            ranges = struct.unpack(">%dH" % segs, sub[ranges_at:ranges_at + 2 * segs])
            glyphs = {}
            for s in range(segs):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        g = (c + deltas[s]) & 0xFFFF
                    else:
                        where = ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                        g = struct.unpack(">H", sub[where:where + 2])[0]
                        g = (g + deltas[s]) & 0xFFFF if g else 0
                    if g:
                        glyphs[c] = g
            return glyphs
        raise ValueError("no Unicode character map")

    def missing(self, text):
        return sorted({ch for ch in text if ord(ch) not in self.glyphs})

    def width(self, text, size):
        last = self.advances[-1]
        units = sum(self.advances[g] if g < len(self.advances) else last
                    for g in (self.glyphs[ord(ch)] for ch in text))
        return units * size / self.em


def font_file(bold=True):
    """The installed file of FONT, or a SystemExit saying which package to install."""
    pattern = FONT + (":bold" if bold else ":regular")
    try:
        found = subprocess.run(["fc-match", "-f", "%{family}\n%{file}", pattern], check=True,
                               capture_output=True, text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("gate_words: fc-match failed (%s)" % e)
    if len(found) < 2 or FONT not in found[0].split(","):
        raise SystemExit("gate_words: the font %s is not installed: apt-get install %s" % (FONT, FONT_PACKAGE))
    return found[1]


def check(bold, regular):
    """Every language has ten words, a title and an instruction, and the fonts draw all their letters."""
    codes = [row[0] for row in LANGUAGES]
    if len(set(codes)) != len(codes):
        raise SystemExit("gate_words: a language code twice in %s" % codes)
    for code, words, (title, instruction) in LANGUAGES:
        if len(words) != 10 or not title or not instruction:
            raise SystemExit("gate_words: %s needs ten words, a title and an instruction" % code)
        for font, text in ((bold, "".join(words) + title), (regular, instruction)):
            gone = font.missing(text)
            if gone:
                raise SystemExit("gate_words: %s has letters %s has not: %s" % (code, FONT, "".join(gone)))


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def text_line(x, y, text, size, bold):
    weight = ' font-weight="bold"' if bold else ""
    return ('<text x="%s" y="%s" font-family="%s" font-size="%s"%s text-anchor="middle" fill="#ffffff">%s</text>'
            % (f(x), f(y), FONT, f(size), weight, escape(text)))


def fitting(font, text, size, room):
    """`size`, or the size at which `text` is `room` wide where it would be wider."""
    width = font.width(text, size)
    return size if width <= room else size * room / width


def wrapped(font, text, size, room, most):
    """`text` in at most `most` lines that fit `room` at `size`, and that size (smaller when it must)."""
    while True:
        lines, line = [], ""
        for word in text.split():
            joined = (line + " " + word).strip()
            if line and font.width(joined, size) > room:
                lines.append(line)
                line = word
            else:
                line = joined
        lines.append(line)
        widest = max(font.width(l, size) for l in lines)
        if len(lines) <= most and widest <= room:
            return lines, size
        size *= 0.97


def svg(width, height, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (width, height, width, height, body))


def word_svg(word, size):
    return svg(WORD_W, WORD_H, text_line(WORD_W / 2, WORD_H / 2 + size * 0.36, word, size, True))


def card_svg(title, instruction, bold, regular):
    room = CARD_W - 2 * CARD_PAD
    parts = [text_line(CARD_W / 2, TITLE[0], title, fitting(bold, title, TITLE[1], room), True)]
    baselines, size = INSTRUCTION
    lines, size = wrapped(regular, instruction, size, room, len(baselines))
    # One line sits on the lower baseline, next to the words it asks for.
    for text, y in zip(lines, baselines[len(baselines) - len(lines):]):
        parts.append(text_line(CARD_W / 2, y, text, size, False))
    return svg(CARD_W, CARD_H, "\n".join(parts))


def pictures():
    """Every language's pictures: file name under assets/images/host/ to its SVG text."""
    bold, regular = Font(font_file(True)), Font(font_file(False))
    check(bold, regular)
    out = {}
    for code, words, (title, instruction) in LANGUAGES:
        # One size for all ten words of a language, so that no number looks louder than another.
        size = min(fitting(bold, w, WORD_SIZE, WORD_W - 2 * WORD_PAD) for w in words)
        for digit, word in enumerate(words):
            out["Host_Word_%s_%d.svg" % (code, digit)] = word_svg(word, size)
        out["Host_GateText_%s.svg" % code] = card_svg(title, instruction, bold, regular)
    return out


def host_folder(root):
    return os.path.join(root, "assets", "images", "host")


def write(root):
    """Writes every language's pictures under assets/images/host/; returns how many."""
    folder = host_folder(root)
    os.makedirs(folder, exist_ok=True)
    drawn = pictures()
    for name, text in drawn.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)
    return len(drawn)


def stale(root):
    """The committed pictures that differ from what the table draws, and those no row draws."""
    folder = host_folder(root)
    drawn = pictures()
    found = {n for n in os.listdir(folder)
             if (n.startswith("Host_Word_") and n != "Host_WordPill.svg") or n.startswith("Host_GateText_")}
    wrong = []
    for name in sorted(found | set(drawn)):
        path = os.path.join(folder, name)
        if name not in drawn or not os.path.exists(path):
            wrong.append(name)
            continue
        with open(path, encoding="utf-8") as fh:
            if fh.read() != drawn[name]:
                wrong.append(name)
    return wrong


if __name__ == "__main__":
    # The suite's check: the installed font draws every letter and the committed pictures are the
    # table's (else run tools/art/make_images.py and commit what it writes).
    import sys
    wrong = stale(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                  os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))
    if wrong:
        print("gate_words: not what the table draws (run tools/art/make_images.py): " + " ".join(wrong))
        sys.exit(1)
    print("gate_words: %d languages, every picture as the table draws it in %s" % (len(LANGUAGES), FONT))
