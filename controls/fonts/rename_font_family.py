#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes a copy of a TrueType font under a family name of its own.

Usage: rename_font_family.py SOURCE.ttf TARGET.ttf "Family Name"

The glyphs stay as they are; the name table's family, full, unique and PostScript names
change, and its description says so. A font bundled under its original family can lose to
a system copy of that family (a system font of the same name is drawn instead of it), so
the application registers its copy under a name nothing else has.
"""
import sys

from fontTools.ttLib import TTFont


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    source, target, family = sys.argv[1:]
    font = TTFont(source)
    names = font["name"]
    original = names.getDebugName(1)
    postscript = family.replace(" ", "") + "-Regular"
    replacements = {1: family, 3: f"{family} (renamed {original})", 4: family, 6: postscript, 16: family}
    for record in names.names:
        if record.nameID in replacements:
            record.string = replacements[record.nameID]
    # The Apache licence asks modified files to say that they were changed.
    names.setName(f"{original} with its family renamed to {family}; the glyphs are unchanged.", 10, 3, 1, 0x409)
    font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
