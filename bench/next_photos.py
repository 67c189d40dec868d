# SPDX-License-Identifier: MIT
"""Five different photos from one: the photo, its negative, its channels turned both ways, and
the negative of one of those, as PPM files a.ppm to e.ppm in FOLDER.

    python3 bench/next_photos.py PHOTO.ppm FOLDER
"""
import os
import sys

photo, folder = sys.argv[1], sys.argv[2]
data = open(photo, "rb").read()
fields = data.split(b"\n", 3)
header, pixels = b"\n".join(fields[:3]) + b"\n", fields[3]
negative = bytes(range(255, -1, -1))
red, green, blue = pixels[0::3], pixels[1::3], pixels[2::3]


def joined(first, second, third):
    out = bytearray(len(pixels))
    out[0::3], out[1::3], out[2::3] = first, second, third
    return bytes(out)


turned = joined(green, blue, red)
photos = {"a": pixels, "b": pixels.translate(negative), "c": turned,
          "d": joined(blue, red, green), "e": turned.translate(negative)}
for name, contents in photos.items():
    with open(os.path.join(folder, name + ".ppm"), "wb") as out:
        out.write(header + contents)
