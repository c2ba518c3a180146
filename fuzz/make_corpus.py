#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/seed-*) and the
opcode dictionary, with the project's own tools: sciasm assembles the scripts,
sciarc builds and packs the archives, the engine writes a settings file.

    fuzz/make_corpus.py BUILD_DIR      (BUILD_DIR holds sciasm, sciarc, vomarin)

Regression inputs (regress-*) are kept; seeds are rewritten.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def run(*args):
    subprocess.run([str(a) for a in args], check=True, stdout=subprocess.DEVNULL)


def commands():
    """(opcode, name, flow, operand kinds) of every row of vm/commands/*.def."""
    rows = []
    row = re.compile(r'COMMAND\((0x[0-9A-Fa-f]+),\s*(\w+),\s*\w+,\s*(\w+),\s*\w+,\s*"(?:[^"\\]|\\.)*",'
                     r'\s*"[^"]*"(.*)\)$')
    for group in range(10):
        with open(os.path.join(ROOT, "vm", "commands", "group%d.def" % group)) as f:
            for line in f:
                m = row.match(line.strip())
                if m:
                    kinds = [k.strip() for k in m.group(4).split(",") if k.strip()]
                    rows.append((int(m.group(1), 16), m.group(2), m.group(3), kinds))
    return rows


def bmp(width, height, bits=24, mask=False, palette=None):
    row = ((bits * width + 31) // 32) * 4
    pixels = bytes((i * 37) & 0xFF for i in range(row * height))
    table = b""
    if bits <= 8:
        count = 1 << bits
        table = b"".join(bytes([i * 50 & 0xFF, i * 90 & 0xFF, i * 20 & 0xFF, 0]) for i in range(count))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)
    size = 14 + len(info) + len(table) + len(pixels)
    head = b"BM" + struct.pack("<IHHI", size, 1 if mask else 0, 0, 14 + len(info) + len(table))
    out = head + info + table + pixels
    if mask:
        out += bytes((255 if (i % 3) else 0) for i in range(width * height))
    return out


def sound(channels=1, bits=8, rate=11025, samples=64, cb=0):
    align = channels * bits // 8
    data = bytes((128 + (i * 9) % 64) & 0xFF for i in range(samples * align))
    return struct.pack("<HHIIHHHI", 1, channels, rate, rate * align, align, bits, cb, len(data)) + data


def archive(entries):
    table = 4 * (len(entries) + 1)
    offsets, pos = [], table
    for e in entries:
        offsets.append(pos)
        pos += len(e)
    offsets.append(pos)
    return struct.pack("<%dI" % len(offsets), *offsets) + b"".join(entries)


def raw_entries(data):
    first = struct.unpack_from("<I", data)[0]
    offs = struct.unpack_from("<%dI" % (first // 4), data)
    return [data[offs[i]:offs[i + 1]] for i in range(len(offs) - 1)]


# The kinds that give an operand a meaning, by how each is stored.
STORED_AS = {"CODE": "VALUE", "BLOCK": "VALUE", "AT": "VALUE", "TABLE": "WORD",
             "SHOWN": "STR", "PUT": "STR", "NAME": "OPERAND"}


def operand_bytes(kind, i):
    kind = STORED_AS.get(kind, kind)
    if kind == "VALUE":
        return struct.pack("<i", [0, 1, 2, 4, 8, 16, 100, -1][i % 8])
    if kind == "VAR":
        return struct.pack("<I", [0x10000000, 0x10010001, 0x10020002][i % 3])
    if kind == "OPERAND":
        return struct.pack("<I", [3, 0x10000001, 0x10020001][i % 3])
    if kind == "WORD":
        return struct.pack("<I", 0)
    if kind == "STR":
        return b"data.arc\0"
    if kind == "TEXT":
        return b"text #G00\0"
    if kind == "MARK":
        return b"**"
    raise ValueError(kind)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    sciasm, sciarc = os.path.join(build, "sciasm"), os.path.join(build, "sciarc")
    vomarin = os.path.join(build, "vomarin")
    tmp = tempfile.mkdtemp(prefix="vomarin-corpus-")

    # Interpreter: every command of each group with small operands, with and
    # without the opened-system prologue (the first byte), and assembled scripts.
    rows = commands()
    dictionary = []
    for group in range(10):
        block = b""
        for i, (op, name, flow, kinds) in enumerate(r for r in rows if r[0] >> 8 == group):
            if flow == "ENDS":  # the rest of the group would never run
                continue
            block += struct.pack("<H", op) + b"".join(operand_bytes(k, i + j) for j, k in enumerate(kinds))
        block += struct.pack("<H", 0)
        write("fuzz_interpreter", "group%d-closed" % group, b"\0" + block)
        write("fuzz_interpreter", "group%d-open" % group, b"\1" + block)
    for op, name, _, _ in rows:
        dictionary.append((name, struct.pack("<H", op)))
    scripts = {
        "loop": "Assign g0, 0\nLoopStart 5\nAddTo g0, 2\nYield\nLoopEnd\nShowValueBox \"x\", g0\nEndAllTasks\n",
        "tasks": "StartTaskAt 1, 0, w\nWaitTaskEnd 1\nEndAllTasks\nw: Wait 20\nEndTask\n",
        "save": "CreateWorkBlock 1, 16\nWriteBlockDword 1, 0, 7\nWriteBlockFile 1, g0, \"save.dat\"\n"
                "ReadBlockFile 2, g1, \"save.dat\"\nReadBlockDword 2, 0, g2\nCopyBlockRange 1, 4, 2, 0, 4\nEndAllTasks\n",
        "registry": "SelectRegistryKey \"Game\\\\Save\"\nAssignText s3, \"player\"\nWriteRegistryString \"name\", s3\n"
                    "WriteRegistryNumber \"count\", 3\nReadRegistryNumber \"count\", g0\nEndAllTasks\n",
        "blocks": "LoadDataBlock 1, 0, 4, g0\nReadBlockByte 1, 3, g1\nReadTableEntry 1, g2, 2\n"
                  "ChainScript 0, 0, 0, g3\n",
        "texts": "AssignText s0, \"abc\"\nAddText s0, \"#G00\"\nMidText s0, 1, 2\nExpandTextVar s1, s0\n"
                 "CompareText g0, s0, \"bc\"\nEndAllTasks\n",
    }
    for name, source in scripts.items():
        src, out = os.path.join(tmp, name + ".asm"), os.path.join(tmp, name + ".bin")
        with open(src, "w") as f:
            f.write(source)
        run(sciasm, src, "-o", out)
        with open(out, "rb") as f:
            code = f.read()
        write("fuzz_interpreter", "asm-" + name, b"\1" + code)
        write("fuzz_interpreter", "asm-" + name + "-closed", b"\0" + code)
    with open(os.path.join(ROOT, "fuzz", "dict", "interpreter.dict"), "w") as f:
        f.write("# Every opcode of the command table, little-endian, and the operand words.\n")
        for name, b in dictionary:
            f.write("%s=\"%s\"\n" % (name, "".join("\\x%02X" % c for c in b)))
        for name, word in (("g0", 0x10000000), ("t0", 0x10010000), ("s0", 0x10020000),
                           ("g_ffff", 0x1000FFFF), ("s_ffff", 0x1002FFFF), ("max28", 0x0FFFFFFF),
                           ("min28", 0xF0000001)):
            f.write("%s=\"%s\"\n" % (name, "".join("\\x%02X" % c for c in struct.pack("<I", word))))
        f.write("archive=\"data.arc\\x00\"\nsave=\"save.dat\\x00\"\ndotdot=\"..\\\\x\\x00\"\n")

    # Archives and packed data: sciarc writes them from plain files.
    files = {
        "text": b"The quick brown fox jumps over the lazy dog. " * 6,
        "runs": b"\0" * 300 + b"ab" * 70 + b"xyz" * 40 + bytes(range(256)),
        "image": bmp(8, 4),
        "script": b"\x00\x01\x00\x00\x00\x10\x07\x00\x00\x00\x05\x00\x00\x00",
    }
    paths = []
    for name, data in files.items():
        p = os.path.join(tmp, name + ".dat")
        with open(p, "wb") as f:
            f.write(data)
        paths.append(p)
    for packed in (False, True):
        out = os.path.join(tmp, "a%d.arc" % packed)
        run(sciarc, "create", *(["--pack"] if packed else []), out, *paths)
        with open(out, "rb") as f:
            data = f.read()
        write("fuzz_archive", "sciarc-packed" if packed else "sciarc-raw", data)
        if packed:
            for (name, _), entry in zip(files.items(), raw_entries(data)):
                write("fuzz_tpw", "sciarc-" + name, entry)
    empty = os.path.join(tmp, "empty.arc")
    run(sciarc, "create", empty)
    with open(empty, "rb") as f:
        write("fuzz_archive", "empty", f.read())
    write("fuzz_archive", "one-entry", archive([b"hello"]))
    # One of each code kind, as the decoder's table lists them.
    hand = {
        "stored": b"TPW\0\1\2\3",
        "literal-run": b"TPW\1" + struct.pack("<IH", 4, 1) + b"\x40\xAA\x01\xBB\x00",
        "long-forms": b"TPW\1" + struct.pack("<IH", 30, 1) + b"\x6F\x05\x00\x11\x9F\x03\x00\x01\x02"
                      b"\xBF\x02\x00\x07\x08\x09\x70\x05\x06\xA0\x01\x02\x03\x00",
        "copies": b"TPW\1" + struct.pack("<IH", 15, 3) + b"\x03\x10\x20\x30\xC0\x00\xC3\x00\x00",
        "copy-shift": b"TPW\1" + struct.pack("<IH", 40, 8) + b"\x10" + bytes(range(16)) + b"\xC0\x41\xFF\xC2\x00",
    }
    for name, data in hand.items():
        write("fuzz_tpw", name, data)
    with open(os.path.join(ROOT, "fuzz", "dict", "tpw.dict"), "w") as f:
        f.write("magic=\"TPW\"\nstored=\"TPW\\x00\"\npacked=\"TPW\\x01\"\nend=\"\\x00\"\n"
                "long_run=\"\\x6F\"\nlong_pair=\"\\x9F\"\nlong_triple=\"\\xBF\"\ncopy=\"\\xC0\"\ncopy_far=\"\\xFF\\xFF\"\n")

    # Images: 24-bit with and without a mask, palette images, packed by sciarc.
    images = {
        "24bit": bmp(5, 3), "24bit-mask": bmp(4, 4, mask=True), "8bit": bmp(6, 2, 8),
        "4bit": bmp(7, 3, 4), "1bit": bmp(9, 2, 1), "wide": bmp(64, 1), "mask-odd": bmp(3, 5, mask=True),
    }
    for name, data in images.items():
        write("fuzz_image", name, data)
    img = os.path.join(tmp, "img.bmp")
    with open(img, "wb") as f:
        f.write(bmp(16, 8, mask=True))
    out = os.path.join(tmp, "img.arc")
    run(sciarc, "create", "--pack", out, img)
    with open(out, "rb") as f:
        write("fuzz_image", "packed-mask", raw_entries(f.read())[0])
    with open(os.path.join(ROOT, "fuzz", "dict", "image.dict"), "w") as f:
        f.write("bm=\"BM\"\ntpw=\"TPW\\x01\"\ninfo40=\"\\x28\\x00\\x00\\x00\"\ncore12=\"\\x0C\\x00\\x00\\x00\"\n"
                "bits24=\"\\x18\\x00\"\nbits8=\"\\x08\\x00\"\nbits4=\"\\x04\\x00\"\nbits1=\"\\x01\\x00\"\n"
                "mask_on=\"\\x01\\x00\"\nhuge=\"\\xFF\\xFF\\x00\\x00\"\nneg=\"\\xFF\\xFF\\xFF\\xFF\"\n")

    # Sounds: PCM in the formats games use.
    for name, data in {"8bit-mono": sound(), "16bit-stereo": sound(2, 16, 22050, 32),
                       "cbsize": sound(1, 16, 44100, 16, cb=2), "empty": sound(samples=0)}.items():
        write("fuzz_sound", name, data)

    # Input files: every line kind.
    write("fuzz_input_script", "all-kinds",
          "# a comment\n0 key 13\n10 key 0x41\n20 move 100 -5\n30 lbutton\n40 rbutton\n"
          "50 text こんにちは #1\n60 fail write save 1.dat\nbox 6\nbox 1\n70 close\n")
    write("fuzz_input_script", "crlf", "0 key 27\r\n\r\n5 move 0 0 # there\r\n")
    with open(os.path.join(ROOT, "fuzz", "dict", "input.dict"), "w") as f:
        for w in ("key", "move", "lbutton", "rbutton", "text", "close", "fail write", "box", "0x", "#", "\n"):
            f.write("\"%s\"\n" % w.replace("\n", "\\x0A"))

    # Settings: the file the engine itself writes for a script's registry values.
    game = os.path.join(tmp, "game")
    os.makedirs(game)
    src = os.path.join(game, "reg.asm")
    with open(src, "w") as f:
        f.write("SelectRegistryKey \"Save\\\\Slot1\"\nAssignText s1, \"ab%c\"\nWriteRegistryString \"name\", s1\n"
                "WriteRegistryNumber \"count\", 42\nCreateWorkBlock 1, 8\nWriteBlockDword 1, 0, -1\n"
                "WriteRegistryBinary \"data\", 1, 0, 8\nWriteRegistryDefault 7\n"
                "SelectRegistryKey \"Other\"\nWriteRegistryNumber \"x\", 1\nEndAllTasks\n")
    run(sciasm, src, "-o", os.path.join(game, "reg.bin"))
    run(sciarc, "create", os.path.join(game, "s.arc"), os.path.join(game, "reg.bin"))
    with open(os.path.join(game, "game.ini"), "w") as f:
        f.write("s.arc\r\n")
    config = os.path.join(tmp, "config")
    run(vomarin, "--headless", "--config-dir", config, game)
    with open(os.path.join(config, "game.reg"), "rb") as f:
        write("fuzz_settings_file", "engine-written", f.read())
    write("fuzz_settings_file", "types", "[Software\\Ovra\\G]\n@=sz:\"\"\n\"b\"=hex:00,ff\n"
          "\"t\"=hex(7):61,00,00\n\"n\"=dword:ffffffff\n[Software\\Ovra\\G\\%41]\n")
    with open(os.path.join(ROOT, "fuzz", "dict", "settings.dict"), "w") as f:
        for w in ("[", "]", "\\\\", "@=", "\\\"", "=sz:", "=dword:", "=hex:", "hex(", "):", "%25", "%0A", ",", "\\x0A"):
            f.write("\"%s\"\n" % w)

    # The player's preferences file.
    write("fuzz_preferences_file", "basic",
          "# Vomarin player preferences\n[defaults]\nscale-mode = integer\nfilter = smooth\n\n"
          "[game /home/p/games/a/a.ini]\ntitle = A game\nwindow-size = 1280x960\n"
          "window-position = 10,20\nfullscreen = no\n")

    # The .ini and game names (FuzzedDataProvider strings end at "\" + another byte).
    for name, data in {
        "plain": b"DATA\\Save.dat\\\ntwo\\\nscripts.arc\r\nsecond\r\n",
        "dotdot": b"..\\..\\etc\\passwd\\\none\\\n\0\n",
        "absolute": b"/etc/passwd\\\none/only.ini\\\nC:\\\\GAME\\\\x.arc",
        "long": b"x" * 300 + b"\\\n\\\n" + b"y" * 400 + b"\r\n",
    }.items():
        write("fuzz_game_files", name, data)


if __name__ == "__main__":
    main()
