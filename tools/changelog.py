#!/usr/bin/env python3
"""Writes the package's changelog (Debian's format) from the AppStream file's release notes.

    changelog.py METAINFO PACKAGE MAINTAINER OUT

The releases are written once, in the AppStream metadata (apps/desktop/metainfo.xml.in); the
package's changelog is made from them, newest first, so the two never disagree.
"""
import email.utils
import sys
import textwrap
import xml.etree.ElementTree as ET
from datetime import datetime, timezone


def main():
    metainfo, package, maintainer, out = sys.argv[1:5]
    releases = ET.parse(metainfo).getroot().findall("./releases/release")
    if not releases:
        sys.exit(f"changelog.py: {metainfo} lists no release")
    entries = []
    for r in releases:
        version, date = r.get("version"), r.get("date")
        if not version or not date:
            sys.exit(f"changelog.py: a release in {metainfo} has no version or no date")
        when = datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=timezone.utc)
        notes = [" ".join("".join(p.itertext()).split()) for p in r.findall("./description/p")]
        notes += [" ".join("".join(li.itertext()).split()) for li in r.findall("./description/ul/li")]
        body = []
        for note in notes or ["Release " + version + "."]:
            wrapped = textwrap.wrap(note, width=74)
            body.append("  * " + wrapped[0])
            body += ["    " + w for w in wrapped[1:]]
        entries.append(
            f"{package} ({version}) unstable; urgency=medium\n\n"
            + "\n".join(body)
            + f"\n\n -- {maintainer}  {email.utils.format_datetime(when)}\n"
        )
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(entries))


if __name__ == "__main__":
    main()
