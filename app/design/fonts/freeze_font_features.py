#!/usr/bin/env python3
"""Bakes OpenType features into a font's default glyphs.

Qt cannot switch features per text run, so the kit ships fonts whose cmap already
points at the alternates of the frozen features (tabular figures, "cv11"). The
family name is normalised to the typographic family so every weight of a family
shares one name and differs only in its OS/2 weight class.

usage: freeze_font_features.py INPUT.ttf OUTPUT.ttf [FEATURE ...]
"""
import sys

from fontTools.ttLib import TTFont

DEFAULT_FEATURES = ("tnum", "cv11")


def single_substitutions(gsub, tag):
    """Glyph-to-glyph map of every single substitution the feature `tag` applies."""
    mapping = {}
    if gsub is None or gsub.FeatureList is None:
        return mapping
    lookups = set()
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag == tag:
            lookups.update(record.Feature.LookupListIndex)
    for index in sorted(lookups):
        lookup = gsub.LookupList.Lookup[index]
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:  # extension wrapper
                sub = sub.ExtSubTable
            if getattr(sub, "LookupType", lookup.LookupType) != 1:
                continue
            for source, target in sub.mapping.items():
                mapping.setdefault(source, target)
    return mapping


def freeze(font, features):
    gsub = font["GSUB"].table if "GSUB" in font else None
    applied = {}
    for tag in features:
        mapping = single_substitutions(gsub, tag)
        if not mapping:
            continue
        count = 0
        for table in font["cmap"].tables:
            if not table.isUnicode():
                continue
            for code, glyph in list(table.cmap.items()):
                if glyph in mapping:
                    table.cmap[code] = mapping[glyph]
                    count += 1
        applied[tag] = count
    return applied


def normalise_names(font):
    names = font["name"]
    typographic = {(r.platformID, r.platEncID, r.langID): r.toUnicode()
                   for r in names.names if r.nameID == 16}
    for record in names.names:
        key = (record.platformID, record.platEncID, record.langID)
        if record.nameID == 1 and key in typographic:
            record.string = typographic[key]
    names.names = [r for r in names.names if r.nameID not in (16, 17)]


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    source, target = argv[1], argv[2]
    features = tuple(argv[3:]) or DEFAULT_FEATURES
    # The source's time stamp stays, so every build makes the same bytes (and the compiler cache hits).
    font = TTFont(source, recalcTimestamp=False)
    applied = freeze(font, features)
    normalise_names(font)
    font.save(target)
    summary = ", ".join(f"{tag}: {count}" for tag, count in applied.items()) or "none present"
    print(f"froze features of {source.rsplit('/', 1)[-1]} ({summary})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
