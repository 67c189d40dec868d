"""Prints the benchmark tables from the hyperfine results and peak memory figures of run.sh."""
import json
import os
import re
import struct
import sys

timings, pictures, cores = sys.argv[1], sys.argv[2], sys.argv[3]
ORDER = ["grey.jpg-full", "444.jpg-full", "422.jpg-full", "420.jpg-full",
         "420-restarts.jpg-full", "big-420.jpg-full", "420.jpg-half", "420.jpg-grey"]
MODES = {"full": "full", "half": "half", "grey": "grey only"}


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


def medians(name):
    results = json.load(open(os.path.join(timings, name + ".json")))["results"]
    return [r["median"] * 1000 for r in results]


def row(cells):
    print("| " + " | ".join(cells) + " |")


def header(cells):
    row(cells)
    print("|" + "|".join("---" for _ in cells) + "|")


print("Targets (kestrix time / djpeg time), on " + cores + ":")
print()
header(["file", "mode", "djpeg ms", "stb ms", "1 thread ms", "ratio", "target", "met",
        "8 threads ms", "ratio", "target", "met", "MiB 1 / 8 threads", "budget MiB 1 / 8",
        "met", "djpeg MiB", "stb MiB"])
for case in ORDER:
    if not os.path.exists(os.path.join(timings, case + ".json")):
        continue
    times = medians(case)
    extra = open(os.path.join(timings, case + ".extra")).read().split()
    target1, target8 = float(extra[0]), float(extra[1])
    memory = [None if m == "-" else int(m) / 1024 for m in extra[2:6]]
    file, mode = re.match(r"(.*)-(\w+)$", case).groups()
    width, height = jpeg_size(os.path.join(pictures, file))
    if mode == "half":
        width, height = (width + 1) // 2, (height + 1) // 2
    # The picture, 8 MiB, and 1 MiB for each worker thread.
    budget1 = picture_bytes(width, height) / 2**20 + 8
    budget8 = budget1 + 8
    one, eight, djpeg = times[0], times[1], times[2]
    stb = times[3] if len(times) > 3 else None
    ratio1, ratio8 = one / djpeg, eight / djpeg
    row([file, MODES[mode], "%.1f" % djpeg, "-" if stb is None else "%.1f" % stb,
         "%.1f" % one, "%.2f" % ratio1, "%.2f" % target1, "yes" if ratio1 <= target1 else "NO",
         "%.1f" % eight, "%.2f" % ratio8, "%.2f" % target8, "yes" if ratio8 <= target8 else "NO",
         "%.1f / %.1f" % (memory[0], memory[1]), "%.1f / %.1f" % (budget1, budget8),
         "yes" if memory[0] <= budget1 and memory[1] <= budget8 else "NO",
         "%.1f" % memory[2], "-" if memory[3] is None else "%.1f" % memory[3]])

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
    width, height = jpeg_size(os.path.join(pictures, file))
    if file == "420.jpg":
        header(["picture"] + ["%s thread%s" % (c, "" if c == "1" else "s") for c in counts])
    row(["%s (%.0f MP) ms" % (file, width * height / 1e6)] + ["%.1f" % t for t in times])
    row(["speed-up"] + ["%.2f" % (times[0] / t) for t in times])
print()
print("Times are medians of whole processes writing to /dev/null; memory is peak resident size.")
