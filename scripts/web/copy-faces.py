#!/usr/bin/env python3
"""The faces the font catalog names, for the player page: copied into
PAGE/fonts/ under the hash of their bytes (one file for a face the catalog
lists under two paths; a name that never changes meaning, so it is cached for
good), and listed in PAGE/tables/fonts.json for the page to fetch when the
engine first opens one. A face of a collection (.ttc) is copied alone: its own
tables, byte for byte, in a file of one face, so a game that draws with one
face of a collection downloads only that face's tables (WenQuanYi Zen Hei
Mono is 11.5 of its collection's 16.8 MB). A large face also gets, for each
East Asian code page, a copy holding only the glyphs of the characters that
code page decodes (PAGE/tables/codepage-N.bin, the engine's own decoding),
made with fontTools (Debian's python3-fonttools) keeping every glyph's outline,
box and advance as they are (the hinting programs, which the glyph source never
runs, left out); a slot of that code page can draw nothing else.
fonts.json lists [path, url] for a whole file, ["path#index", url] for a face
copied alone and ["path#index@codepage", url] for a face's glyphs of a code
page (tests/web/faceextracts.sh checks each draws as the face).
Usage: copy-faces.py PAGE"""
import hashlib
import json
import multiprocessing
import os
import shutil
import struct
import sys


def one_face(data, index):
    """The sfnt of face `index` of the collection `data`, or None."""
    if len(data) < 12 or data[:4] != b"ttcf":
        return None
    count = struct.unpack(">L", data[8:12])[0]
    if index < 0 or index >= count or 12 + 4 * count > len(data):
        return None
    at = struct.unpack(">L", data[12 + 4 * index:16 + 4 * index])[0]
    if at + 12 > len(data):
        return None
    tables = struct.unpack(">H", data[at + 4:at + 6])[0]
    if at + 12 + 16 * tables > len(data):
        return None
    records, bodies = [], []
    offset = 12 + 16 * tables
    for k in range(tables):
        tag, checksum, start, length = struct.unpack(">4sLLL", data[at + 12 + 16 * k:at + 28 + 16 * k])
        if start + length > len(data):
            return None
        body = data[start:start + length]
        records.append(struct.pack(">4sLLL", tag, checksum, offset, length))
        body += b"\0" * (-len(body) % 4)
        bodies.append(body)
        offset += len(body)
    # The face's own header (its version and table count, and the search
    # fields, which depend on the count alone), then its records and tables.
    return data[at:at + 12] + b"".join(records) + b"".join(bodies)


# The code pages a face gets its own copies for, and the faces large enough
# to be worth them.
kSubsetCodepages = (932, 936, 949, 950)
kSubsetSmallest = 1 << 20


def repertoire(table):
    """The characters a code page's table (make_web_tables) decodes to."""
    data = open(table, "rb").read()
    if data[:8] != b"VCPT0001" or len(data) < 8 + 4 * 257:
        return set()
    words = struct.unpack("<%dL" % ((len(data) - 8) // 4), data[8:8 + (len(data) - 8) // 4 * 4])
    single = words[1:257]
    chars = {v for v in single if v < 0x110000}
    at = 257
    for b in range(256):
        if single[b] == 0xFFFFFFFE:
            chars.update(v for v in words[at:at + 256] if v < 0x110000)
            at += 256
    return chars


def glyphs_for(path, index, chars):
    """The face's glyphs for `chars` in a font of its own (bytes), or None
    without fontTools or when the face cannot be read."""
    try:
        from fontTools import subset
    except ImportError:
        return None
    import io
    options = subset.Options()
    options.font_number = index
    # Everything but the glyphs of other characters and the hinting programs
    # stays as it is: names, layout, the glyph boxes and the face's numbers.
    # The glyph source never hints (FT_LOAD_NO_HINTING), and IPAGothic's
    # programs are a third of its glyphs of code page 936.
    options.hinting = False
    options.notdef_outline = True
    options.glyph_names = True
    options.legacy_kern = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.prune_unicode_ranges = False
    options.drop_tables = []
    options.passthrough_tables = True
    try:
        font = subset.load_font(path, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=chars)
        subsetter.subset(font)
        out = io.BytesIO()
        subset.save_font(font, out, options)
        return out.getvalue()
    except Exception as e:  # a face fontTools cannot read keeps its whole copy
        print("copy-faces: %s#%d kept whole: %s" % (path, index, e), file=sys.stderr)
        return None


def main():
    page = sys.argv[1]
    fonts = os.path.join(page, "fonts")
    os.makedirs(fonts, exist_ok=True)
    # Links of the builds before faces were copied.
    for name in os.listdir(fonts):
        if os.path.islink(os.path.join(fonts, name)):
            os.unlink(os.path.join(fonts, name))
    faces, seen = [], set()

    def put(data, ext):
        url = "fonts/%s%s" % (hashlib.sha256(data).hexdigest()[:20], ext)
        if not os.path.exists(os.path.join(page, url)):
            tmp = os.path.join(page, url + ".tmp")
            with open(tmp, "wb") as out:
                out.write(data)
            os.replace(tmp, os.path.join(page, url))
        return url

    charsets = {cp: repertoire(os.path.join(page, "tables", "codepage-%d.bin" % cp))
                for cp in kSubsetCodepages
                if os.path.isfile(os.path.join(page, "tables", "codepage-%d.bin" % cp))}
    # The code pages' copies are made after the faces are listed, several at
    # once; here each is asked for: (key, path, index, code page, face size).
    wanted = []

    def subsets(path, index, data, key):
        if len(data) < kSubsetSmallest:
            return
        for cp, chars in charsets.items():
            if chars and "%s@%d" % (key, cp) not in seen:
                seen.add("%s@%d" % (key, cp))
                wanted.append(("%s@%d" % (key, cp), path, index, cp, len(data)))

    for line in open(os.path.join(page, "tables", "fonts.catalog"), encoding="utf-8"):
        f = line.rstrip("\n").split("\t")
        if f[0] != "font" or len(f) < 3 or not os.path.isfile(f[1]):
            continue
        path, index = f[1], int(f[2])
        data = open(path, "rb").read()
        alone = one_face(data, index)
        if alone is not None:
            key = "%s#%d" % (path, index)
            if key not in seen:
                seen.add(key)
                faces.append((key, put(alone, ".ttf")))
            subsets(path, index, alone, key)
        elif path not in seen:
            seen.add(path)
            faces.append((path, put(data, os.path.splitext(path)[1].lower())))
            subsets(path, index, data, "%s#%d" % (path, index))
    jobs = sorted({(os.path.realpath(path), index, cp) for _, path, index, cp, _ in wanted})
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        made = dict(zip(jobs, pool.starmap(glyphs_for, [(p, i, charsets[cp]) for p, i, cp in jobs])))
    for key, path, index, cp, size in wanted:
        glyphs = made[(os.path.realpath(path), index, cp)]
        if glyphs and len(glyphs) < size:
            faces.append((key, put(glyphs, ".ttf")))
    # Faces no longer in the catalog leave (with their compressed copies).
    kept = {os.path.basename(url) + ext for _, url in faces for ext in ("", ".br", ".gz")}
    for name in os.listdir(fonts):
        if name not in kept:
            os.unlink(os.path.join(fonts, name))
    tmp = os.path.join(page, "tables", "fonts.json.tmp")
    with open(tmp, "w") as out:
        json.dump(faces, out)
    os.replace(tmp, os.path.join(page, "tables", "fonts.json"))


if __name__ == "__main__":
    main()
