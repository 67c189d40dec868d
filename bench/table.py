# SPDX-License-Identifier: MIT
"""Prints the benchmark tables from the hyperfine results and peak memory figures of run.sh."""
import json
import os
import re
import struct
import sys

timings, pictures, cores = sys.argv[1], sys.argv[2], sys.argv[3]
ALL_THREADS = int(sys.argv[4])
ORDER = ["grey.jpg-full", "444.jpg-full", "422.jpg-full", "420.jpg-full",
         "420-restarts.jpg-full", "big-420.jpg-full", "420.jpg-half", "420.jpg-grey"]
TRUE_COLOUR_ORDER = ["grey.jpg-tc-full", "444.jpg-tc-full", "422.jpg-tc-full",
                     "420.jpg-tc-full", "420-restarts.jpg-tc-full", "420-progressive.jpg-tc-full",
                     "big-420.jpg-tc-full", "420.jpg-tc-half", "420-restarts.jpg-tc-half",
                     "420.jpg-tc-grey"]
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
    """Size of a true-colour picture's block: 8-bit grey with its table (laid out as the
    OutputImage block), or 24-bit."""
    if grey:
        return picture_bytes(width, height)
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


def medians(name):
    results = json.load(open(os.path.join(timings, name + ".json")))["results"]
    return [r["median"] * 1000 for r in results]


def extras(name):
    """The targets line and the peak memory figures (MiB, None for none) of a case."""
    lines = open(os.path.join(timings, name + ".extra")).read().split("\n")
    targets = [float(t) for t in lines[0].split()]
    memory = [None if m == "-" else int(m) / 1024 for m in lines[1:] if m]
    return targets, memory


def row(cells):
    print("| " + " | ".join(cells) + " |")


def header(cells):
    row(cells)
    print("|" + "|".join("---" for _ in cells) + "|")


def case_picture(case):
    file, mode = re.match(r"(.*?)-((?:tc-)?\w+)$", case).groups()
    width, height, factors, progressive = frame_header(os.path.join(pictures, file))
    return file, mode, width, height, factors, progressive


def met(ratio, target):
    return "yes" if ratio <= target else "NO"


print("Targets (kestrix time / djpeg time), on " + cores + "; all threads is the default:")
print()
header(["file", "mode", "djpeg ms", "stb ms", "1 thread ms", "ratio", "target", "met",
        "8 threads ms", "ratio", "target", "met", "all threads ms", "ratio", "target", "met",
        "all within 5 % of 8", "MiB 1 / 8 / all", "budget MiB 1 / 8 / all", "met", "djpeg MiB",
        "stb MiB"])
for case in ORDER:
    if not os.path.exists(os.path.join(timings, case + ".json")):
        continue
    times = medians(case)
    (target1, target8, target_all), memory = extras(case)
    file, mode, width, height, _, _ = case_picture(case)
    if mode == "half":
        width, height = (width + 1) // 2, (height + 1) // 2
    # The picture, 8 MiB, and 1 MiB for each worker thread.
    budget1 = picture_bytes(width, height) / 2**20 + 8
    budgets = [budget1, budget1 + 8, budget1 + ALL_THREADS]
    one, eight, every, djpeg = times[0], times[1], times[2], times[3]
    stb = times[4] if len(times) > 4 else None
    ratios = [one / djpeg, eight / djpeg, every / djpeg]
    cells = [file, MODES[mode], "%.1f" % djpeg, "-" if stb is None else "%.1f" % stb]
    for time, ratio, target in zip((one, eight, every), ratios, (target1, target8, target_all)):
        cells += ["%.1f" % time, "%.2f" % ratio, "%.2f" % target, met(ratio, target)]
    cells += ["yes" if every <= eight * 1.05 else "NO",
              " / ".join("%.1f" % m for m in memory[:3]),
              " / ".join("%.1f" % b for b in budgets),
              "yes" if all(m <= b for m, b in zip(memory[:3], budgets)) else "NO",
              "%.1f" % memory[3], "-" if memory[4] is None else "%.1f" % memory[4]]
    row(cells)

print()
print("Speed-up against the thread count, full size, on " + cores + ":")
print()
for file in ["420.jpg", "big-420.jpg"]:
    name = "speedup-" + file
    if not os.path.exists(os.path.join(timings, name + ".json")):
        continue
    results = json.load(open(os.path.join(timings, name + ".json")))["results"]
    counts = [re.search(r"--threads (\d+)", r["command"]).group(1) for r in results]
    times = [r["median"] * 1000 for r in results]
    width, height, _, _ = frame_header(os.path.join(pictures, file))
    if file == "420.jpg":
        header(["picture"] + ["%s thread%s" % (c, "" if c == "1" else "s") for c in counts])
    row(["%s (%.0f MP) ms" % (file, width * height / 1e6)] + ["%.1f" % t for t in times])
    row(["speed-up"] + ["%.2f" % (times[0] / t) for t in times])

true_colour = []
for case in TRUE_COLOUR_ORDER:
    if not os.path.exists(os.path.join(timings, case + ".json")):
        continue
    times = medians(case)
    (target1, target_all), memory = extras(case)
    file, mode, width, height, factors, progressive = case_picture(case)
    frame_width, frame_height = width, height
    if mode.endswith("half"):
        width, height = (width + 1) // 2, (height + 1) // 2
    grey = mode == "tc-grey" or len(factors) == 1
    # The picture and 8 MiB; on all threads 2 MiB more for each worker; progressive, the
    # library's coefficient store besides.
    budget1 = true_colour_bytes(width, height, grey) / 2**20 + 8
    if progressive:
        budget1 += coefficient_bytes(frame_width, frame_height, factors) / 2**20
    budgets = [budget1, budget1 + 2 * ALL_THREADS]
    one, every, djpeg = times[0], times[1], times[2]
    cells = [file, MODES[mode], "%.1f" % djpeg]
    for time, target in zip((one, every), (target1, target_all)):
        cells += ["%.1f" % time, "%.2f" % (time / djpeg), "%.2f" % target,
                  "yes" if time / djpeg <= target else "NO"]
    cells += [" / ".join("%.1f" % m for m in memory[:2]),
              " / ".join("%.1f" % b for b in budgets),
              "yes" if all(m <= b for m, b in zip(memory[:2], budgets)) else "NO",
              "%.1f" % memory[2]]
    true_colour.append(cells)
if true_colour:
    print()
    header(["file", "mode", "djpeg ms", "1 thread ms", "ratio", "target", "met",
            "all threads ms", "ratio", "target", "met", "MiB 1 / all", "budget MiB 1 / all",
            "met", "djpeg MiB"])
    for cells in true_colour:
        row(cells)
print()
print("Times are medians of whole processes writing to /dev/null; memory is peak resident size.")


def median_table(first_column, what, files, caption):
    """A table of the median and the fastest time that each of `files` (label, file name) holds,
    for those there are."""
    rows = []
    for label, name in files:
        path = os.path.join(timings, name)
        if os.path.exists(path):
            median, fastest = open(path).read().split()
            rows.append([label, median, fastest])
    if not rows:
        return
    print()
    header([first_column, what + " ms (median)", "fastest ms"])
    for cells in rows:
        row(cells)
    print()
    print(caption)


median_table("view", "launch to picture",
             [("1.1", "launch-1.1.txt"), ("true colour", "launch-true-colour.txt")],
             "kestrix on 420.jpg at the automatic size (half), under Xvfb, from the launch until "
             "the window shows the picture.")
median_table("viewer", "key to next photo settled",
             [("Kestrix, 1.1 view", "next-1.1.txt"),
              ("Kestrix, 1.1 view, no read-ahead", "next-1.1-no-read-ahead.txt"),
              ("Kestrix, true colour", "next-true-colour.txt"),
              ("Kestrix, true colour, no read-ahead", "next-true-colour-no-read-ahead.txt"),
              ("feh", "next-feh.txt"), ("eog", "next-eog.txt")],
             "Five 12-megapixel photos at quality 90, one key a second (Space; Right in eog), "
             "under Xvfb at 1920 x 1080 with no window manager.")

# The viewer's memory under hurried browsing: resident MiB after the first photo, after the
# steps, and the peak.
memory_rows = []
for label, name in [("1.1 view", "memory-1.1.txt"), ("true colour", "memory-true-colour.txt")]:
    path = os.path.join(timings, name)
    if os.path.exists(path):
        memory_rows.append([label] + open(path).read().split())
if memory_rows:
    print()
    header(["view", "resident MiB at the first photo", "after 4,000 hurried steps", "peak MiB"])
    for cells in memory_rows:
        row(cells)
    print()
    print("kestrix on the five 12-megapixel photos, Space pressed 4,000 times 10 ms apart "
          "(decodes and read-aheads stopped part-way and finished), under Xvfb.")

copy_path = os.path.join(timings, "memory-copy.txt")
if os.path.exists(copy_path):
    before, after, peak = open(copy_path).read().split()
    print()
    header(["copy of big-420.jpg at its actual size", "MiB"])
    row(["resident before Ctrl+C", before])
    row(["resident after Ctrl+C", after])
    row(["peak while a paste reads image/bmp", peak])
