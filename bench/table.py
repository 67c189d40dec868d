"""Prints the benchmark table from the hyperfine results and peak memory figures of run.sh."""
import json
import os
import re
import struct
import sys

timings, pictures = sys.argv[1], sys.argv[2]
ORDER = ["grey.jpg-full", "444.jpg-full", "422.jpg-full", "420.jpg-full",
         "420-restarts.jpg-full", "420.jpg-half", "420.jpg-grey",
         "grey.jpg-tc-full", "444.jpg-tc-full", "422.jpg-tc-full", "420.jpg-tc-full",
         "420-progressive.jpg-tc-full", "420.jpg-tc-half", "420.jpg-tc-grey"]
MODES = {"full": "full", "half": "half", "grey": "grey only", "tc-full": "true colour",
         "tc-half": "true colour half", "tc-grey": "true colour grey"}


def frame_header(path):
    """Width, height, the components' sampling factors and whether the file is progressive."""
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
        if code in (0xC0, 0xC2):
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            count = data[i + 9]
            factors = [(data[i + 11 + 3 * c] >> 4, data[i + 11 + 3 * c] & 15)
                       for c in range(count)]
            return width, height, factors, code == 0xC2
        i += 2 + length
    raise ValueError("no frame header in " + path)


def picture_bytes(width, height):
    """Size of the OutputImage block: header, colour table and rows padded to 4 bytes."""
    return 1064 + ((width + 3) // 4 * 4) * height


def true_colour_bytes(width, height, grey):
    """Size of a true-colour picture's block: 8-bit grey with its table, or 24-bit."""
    if grey:
        return 1064 + ((width + 3) // 4 * 4) * height
    return 40 + ((width * 3 + 3) // 4 * 4) * height


def coefficient_bytes(width, height, factors):
    """The library's whole-picture coefficient store: every block of every component, in whole
    MCUs, 128 bytes each."""
    h_max = max(h for h, _ in factors)
    v_max = max(v for _, v in factors)
    total = 0
    for h, v in factors:
        across = -(-width * h // (8 * h_max))
        down = -(-height * v // (8 * v_max))
        total += (-(-across // h) * h) * (-(-down // v) * v) * 128
    return total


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
    file, mode = re.match(r"(.*?)-((?:tc-)?\w+)$", case).groups()
    width, height, factors, progressive = frame_header(os.path.join(pictures, file))
    frame_width, frame_height = width, height
    if mode.endswith("half"):
        width, height = (width + 1) // 2, (height + 1) // 2
    if mode.startswith("tc-"):
        grey = mode == "tc-grey" or len(factors) == 1
        budget = true_colour_bytes(width, height, grey) / 2**20 + 8
        if progressive:
            budget += coefficient_bytes(frame_width, frame_height, factors) / 2**20
    else:
        budget = picture_bytes(width, height) / 2**20 + 8
    kestrix, djpeg = medians[0], medians[1]
    stb = medians[2] if len(medians) > 2 else None
    ratio = kestrix / djpeg
    rows.append([
        file, MODES[mode],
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

launches = []
for view, name in (("1.1", "launch-1.1.txt"), ("true colour", "launch-true-colour.txt")):
    path = os.path.join(timings, name)
    if os.path.exists(path):
        median, fastest = open(path).read().split()
        launches.append([view, median, fastest])
if launches:
    print()
    print("| view | launch to picture ms (median) | fastest ms |")
    print("|---|---|---|")
    for row in launches:
        print("| " + " | ".join(row) + " |")
    print()
    print("kestrix on 420.jpg at the automatic size (half), under Xvfb, from the launch until the "
          "window shows the picture.")
