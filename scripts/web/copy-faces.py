#!/usr/bin/env python3
"""The faces the font catalog names, for the player page: copied into
PAGE/fonts/ under the hash of their bytes (one file for a face the catalog
lists under two paths; a name that never changes meaning, so it is cached for
good), and listed in PAGE/tables/fonts.json for the page to fetch when the
engine first opens one. A face of a collection (.ttc) is copied alone: its own
tables, byte for byte, in a file of one face, so a game that draws with one
face of a collection downloads only that face's tables (WenQuanYi Zen Hei
Mono is 11.5 of its collection's 16.8 MB). fonts.json lists [path, url] for a
whole file and ["path#index", url] for a face copied alone.
Usage: copy-faces.py PAGE"""
import hashlib
import json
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
        elif path not in seen:
            seen.add(path)
            faces.append((path, put(data, os.path.splitext(path)[1].lower())))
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
