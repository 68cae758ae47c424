#!/usr/bin/env python3
"""Makes the test fonts of this folder from DejaVu Sans, each with exactly one way of shaping
across a space, for the tests that compare the word wrap with its definition.

    python3 make_test_fonts.py path/to/DejaVuSans.ttf

Needs fontTools (Debian: python3-fonttools). The fonts are committed, so the tests don't run
this. Each font keeps only the glyphs the tests use, drops DejaVu's own layout tables, gets the
one feature below and a family name of its own, as the licence in LICENSE asks of changed fonts.
"""

import sys

from fontTools import subset
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

TEXT = "ABZabwx "
LANGUAGES = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
FONTS = [
    # Opposite kerning against the space on each side: "Ab aZ" adds up, "Ab" and "aZ" alone don't.
    ("WrapTestSpaceKerning.ttf", "Wrap Test Space Kerning",
     "feature kern { pos space A -150; pos Z space 150; } kern;"),
    # Kerning of a space only between two given letters.
    ("WrapTestContextKerning.ttf", "Wrap Test Context Kerning",
     "feature kern { pos A space' -300 B; } kern;"),
    # A ligature through a space.
    ("WrapTestSpaceLigature.ttf", "Wrap Test Space Ligature",
     "feature liga { sub x space x by w; } liga;"),
]


def make(source, file_name, family, feature):
    font = TTFont(source, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=TEXT)
    subsetter.subset(font)
    for tag in ("GSUB", "GPOS", "GDEF", "kern", "MATH"):
        if tag in font:
            del font[tag]
    addOpenTypeFeaturesFromString(font, LANGUAGES + feature)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (16, 17):
            names.removeNames(nameID=record.nameID)
    postscript = family.replace(" ", "")
    for name_id, value in ((1, family), (2, "Book"), (3, postscript), (4, family),
                           (6, postscript)):
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    font.save(file_name)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for file_name, family, feature in FONTS:
        make(sys.argv[1], file_name, family, feature)


if __name__ == "__main__":
    main()
