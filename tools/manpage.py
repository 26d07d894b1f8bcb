#!/usr/bin/env python3
"""Writes the program's manual page (section 6) from its own --help and a page of prose.

    manpage.py HELP_TEXT TEMPLATE VERSION DATE OUT

The options come from --help, so the page lists exactly what the program takes; the prose around
them (what the game is, its files and variables, examples) is the template, kept beside the
program's options. The template's @OPTIONS@ line is replaced by the options, @VERSION@ and @DATE@ by
the version and the release date (YYYY-MM-DD).
"""
import re
import sys


def roff_text(s):
    """Plain text made safe for roff: backslashes, hyphens of options, and a leading dot or quote."""
    s = s.replace("\\", "\\e")
    s = re.sub(r"(?<![\w])-", r"\\-", s)
    if s.startswith((".", "'")):
        s = "\\&" + s
    return s


def options(help_text):
    """The --help lines "  --name VALUE   what it does" as (name, value, text)."""
    out = []
    for line in help_text.splitlines():
        m = re.match(r"^  (--[a-z][a-z0-9-]*)((?: [^ ]+)?)\s{2,}(.*\S)\s*$", line)
        if m:
            out.append((m.group(1), m.group(2).strip(), m.group(3)))
    return out


def main():
    help_path, template_path, version, date, out_path = sys.argv[1:6]
    with open(help_path, encoding="utf-8") as f:
        opts = options(f.read())
    if not opts:
        sys.exit(f"manpage.py: no options found in {help_path}")
    lines = []
    for name, value, text in opts:
        lines.append(".TP")
        head = f"\\fB{roff_text(name)}\\fR"
        if value:
            head += f" \\fI{roff_text(value)}\\fR"
        lines.append(head)
        lines.append(roff_text(text[0].upper() + text[1:]) + ("" if text.endswith(".") else "."))
    with open(template_path, encoding="utf-8") as f:
        page = f.read()
    if "@OPTIONS@\n" not in page:
        sys.exit(f"manpage.py: {template_path} has no @OPTIONS@ line")
    page = page.replace("@OPTIONS@\n", "\n".join(lines) + "\n")
    page = page.replace("@VERSION@", version).replace("@DATE@", date)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
