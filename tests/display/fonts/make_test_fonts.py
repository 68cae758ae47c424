#!/usr/bin/env python3
"""Makes the test fonts of this folder from DejaVu Sans, each with exactly one thing that makes a
word's width in a line differ from its width alone, for the tests that compare the word wrap
with its definition.

    python3 make_test_fonts.py path/to/DejaVuSans.ttf

Needs fontTools (Debian: python3-fonttools). The fonts are committed, so the tests don't run
this. Each font keeps only the glyphs the tests use, drops DejaVu's own layout tables, gets the
one feature or wider glyph below and a family name of its own, as the licence in LICENSE asks of changed fonts.
"""

import sys

from fontTools import subset
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

TEXT = "ABZabwx "
LANGUAGES = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
FONTS = [
    # Opposite kerning against the space on each side: "Ab aZ" adds up, "Ab" and "aZ" alone don't.
    ("WrapTestSpaceKerning.ttf", "Wrap Test Space Kerning", TEXT,
     "feature kern { pos space A -150; pos Z space 150; } kern;"),
    # Kerning of a space only between two given letters.
    ("WrapTestContextKerning.ttf", "Wrap Test Context Kerning", TEXT,
     "feature kern { pos A space' -300 B; } kern;"),
    # A ligature through a space.
    ("WrapTestSpaceLigature.ttf", "Wrap Test Space Ligature", TEXT,
     "feature liga { sub x space x by w; } liga;"),
    # Kerning of one script only. Digits kerned in Latin text: alone, "11" is of no script and
    # shaped by the default script's kerning, which leaves them be; beside a Latin word it is
    # shaped as Latin. "(" kerned with a Cyrillic letter: alone "(\u0431" is Cyrillic; after a
    # word that ends in Latin, "(" is Latin.
    ("WrapTestScriptKerning.ttf", "Wrap Test Script Kerning", "ab1(\u0431 ",
     "languagesystem cyrl dflt;\n"
     "feature kern { script DFLT; pos b b -10; script latn; pos one one -300;\n"
     "script cyrl; pos parenleft uni0431 -300; } kern;"),
    # A percent sign kerned with a digit in Arabic text: alone, "%1\u0628" keeps "%1" in one
    # left-to-right run; after an Arabic word the digit counts as Arabic and "%" joins the
    # right-to-left run before it.
    ("WrapTestArabicPercent.ttf", "Wrap Test Arabic Percent", "\u0628%1 ",
     "languagesystem arab dflt;\n"
     "feature kern { script arab; pos percent one -300; } kern;"),
    # A closing parenthesis wider than the opening one, which right-to-left text shows mirrored:
    # alone "(" is left-to-right; after an Arabic question mark it is drawn as ")". The micro
    # sign is a left-to-right character of no script; U+202A opens a left-to-right embedding.
    ("WrapTestWideParenthesis.ttf", "Wrap Test Wide Parenthesis", "()\u061F\u00B5\u202A\u202C ",
     None),
]
# Units added to the advance of a glyph, by font.
WIDER = {"WrapTestWideParenthesis.ttf": ("parenright", 600)}


def make(source, file_name, family, text, feature):
    font = TTFont(source, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    for tag in ("GSUB", "GPOS", "GDEF", "kern", "MATH"):
        if tag in font:
            del font[tag]
    if feature:
        addOpenTypeFeaturesFromString(font, LANGUAGES + feature)
    if file_name in WIDER:
        glyph, units = WIDER[file_name]
        advance, bearing = font["hmtx"][glyph]
        font["hmtx"][glyph] = (advance + units, bearing)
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
    for file_name, family, text, feature in FONTS:
        make(sys.argv[1], file_name, family, text, feature)


if __name__ == "__main__":
    main()
