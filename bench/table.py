"""Prints the benchmark table from the hyperfine results and peak memory figures of run.sh."""
import json
import os
import re
import struct
import sys

timings, pictures = sys.argv[1], sys.argv[2]
ORDER = ["grey.jpg-full", "444.jpg-full", "422.jpg-full", "420.jpg-full",
         "420-restarts.jpg-full", "420.jpg-half", "420.jpg-grey"]


def jpeg_size(path):
    """Width and height from the frame header."""
    data = open(path, "rb").read()
    i = 2
    while i < len(data):
        if data[i] != 0xFF:
            i += 1
            continue
        code = data[i + 1]
        if code == 0xFF:
            i += 1
            continue
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if code == 0xC0:
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            return width, height
        i += 2 + length
    raise ValueError("no frame header in " + path)


def picture_bytes(width, height):
    """Size of the OutputImage block: header, colour table and rows padded to 4 bytes."""
    return 1064 + ((width + 3) // 4 * 4) * height


rows = []
for case in ORDER:
    result_path = os.path.join(timings, case + ".json")
    if not os.path.exists(result_path):
        continue
    results = json.load(open(result_path))["results"]
    medians = [r["median"] * 1000 for r in results]
    extra = open(os.path.join(timings, case + ".extra")).read().split()
    target = float(extra[0])
    memory = [None if m == "-" else int(m) / 1024 for m in extra[1:4]]
    file, mode = re.match(r"(.*)-(\w+)$", case).groups()
    width, height = jpeg_size(os.path.join(pictures, file))
    if mode == "half":
        width, height = (width + 1) // 2, (height + 1) // 2
    budget = picture_bytes(width, height) / 2**20 + 8
    kestrix, djpeg = medians[0], medians[1]
    stb = medians[2] if len(medians) > 2 else None
    ratio = kestrix / djpeg
    rows.append([
        file, {"full": "full", "half": "half", "grey": "grey only"}[mode],
        "%.1f" % kestrix, "%.1f" % djpeg, "-" if stb is None else "%.1f" % stb,
        "%.2f" % ratio, "%.1f" % target, "yes" if ratio <= target else "NO",
        "%.1f" % memory[0], "%.1f" % budget, "yes" if memory[0] <= budget else "NO",
        "%.1f" % memory[1], "-" if memory[2] is None else "%.1f" % memory[2],
    ])

header = ["file", "mode", "kestrix ms", "djpeg ms", "stb ms", "kestrix/djpeg", "target",
          "met", "kestrix MiB", "budget MiB", "met", "djpeg MiB", "stb MiB"]
print("| " + " | ".join(header) + " |")
print("|" + "|".join("---" for _ in header) + "|")
for row in rows:
    print("| " + " | ".join(row) + " |")
print()
print("Times are medians of whole processes writing to /dev/null; memory is peak resident size.")
