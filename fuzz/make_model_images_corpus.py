#!/usr/bin/env python3
"""Writes the starting corpus of fuzz_model_images: whole stored images, so the fuzzer starts
from inputs that reach every record and the counts at the images' ends, which inputs grown
from nothing never do.

The target lays one input over the macro image (130404 bytes, count at 130400), the
combination image (52404 bytes, count at 52400) and the key image (1104 bytes), each from its
first byte. Run from anywhere; the files go to fuzz/corpus/model_images beside this script.
"""
import pathlib
import struct

MACRO_SLOTS, MACRO_RECORD, MACRO_EVENTS, MACRO_EVENT_SLOTS = 100, 1304, 95, 96
COMB_SLOTS, COMB_RECORD = 100, 524
NAME_UNITS = 260
KEY_COUNT = 92

OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "model_images"


def name(text, terminated=True):
    units = text.encode("utf-16-le")[: 2 * (NAME_UNITS - (1 if terminated else 0))]
    return units.ljust(2 * NAME_UNITS, b"\0")


def macro(index, events=MACRO_EVENTS, event_count=None, terminated=True):
    body = struct.pack("<iiiHH", 10 + index, index % 2, 1 + index % 5,
                       events if event_count is None else event_count, 0)
    slots = b""
    for e in range(events):
        slots += struct.pack("<BBHi", 0x41 + (e // 2) % 26, e % 2, 0, (e * 7) % 300)
    slots = slots.ljust(8 * MACRO_EVENT_SLOTS, b"\0")
    label = f"Macro {index}" if terminated else "M" * NAME_UNITS
    return body + slots + name(label, terminated)


def macro_image(records, count):
    data = b"".join(records).ljust(MACRO_SLOTS * MACRO_RECORD, b"\0")
    return data + struct.pack("<i", count)


def comb(index, terminated=True):
    keys = bytes([0x11, 0x12, 0x41 + index % 26, 0x30 + index % 10][: 1 + index % 4]).ljust(4, b"\0")
    label = f"Combination {index}" if terminated else "C" * NAME_UNITS
    return keys + name(label, terminated)


def comb_image(records, count):
    data = b"".join(records).ljust(COMB_SLOTS * COMB_RECORD, b"\0")
    return data + struct.pack("<i", count)


def key_image():
    # Every other code of the fuzz target's layout, with each assignment type in turn.
    records = b""
    for i in range(KEY_COUNT):
        records += struct.pack("<B3xii", 2 * i + 1, [1, 2, 3, 4, 5, 6, 8, 9][i % 8], i % 16)
    return records


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    full_macros = [macro(i) for i in range(MACRO_SLOTS)]
    full_combs = [comb(i) for i in range(COMB_SLOTS)]
    damaged_macros = [macro(i, events=MACRO_EVENTS, event_count=[96, 0xFFFF, 95, 3][i % 4],
                            terminated=i % 3 != 0) for i in range(MACRO_SLOTS)]
    corpus = {
        "macro-defaults": macro_image([], 0),
        "macro-full": macro_image(full_macros, MACRO_SLOTS),
        "macro-one": macro_image(full_macros[:1], 1),
        "macro-count-over": macro_image(full_macros, MACRO_SLOTS + 1),
        "macro-count-negative": macro_image(full_macros, -1),
        "macro-count-huge": macro_image(full_macros[:3], 0x7FFFFFFF),
        "macro-damaged-records": macro_image(damaged_macros, MACRO_SLOTS),
        "comb-defaults": comb_image([], 0),
        "comb-full": comb_image(full_combs, COMB_SLOTS),
        "comb-count-over": comb_image(full_combs, COMB_SLOTS + 1),
        "comb-count-negative": comb_image(full_combs[:7], -7),
        "comb-names-unterminated": comb_image([comb(i, terminated=False) for i in range(COMB_SLOTS)],
                                              COMB_SLOTS),
        "keys": key_image(),
    }
    for file_name, data in corpus.items():
        (OUT / file_name).write_bytes(data)


if __name__ == "__main__":
    main()
