// SPDX-License-Identifier: MIT
// What a photographer looks at in a JPEG file's EXIF data: the camera, the lens, when it was
// taken, the exposure, the aperture, the sensitivity, the focal length and where it was taken.
// The data is read by the EXIF reader (photo/exif_reader.h), so that damaged data gives what is
// sound in it and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PhotoDetail {
  std::string label;  // "Camera", "Lens", "Taken", "Exposure", "Aperture", "ISO", "Focal
                      // length", "Position"
  std::string value;  // "Canon EOS 5D", "1/125 s", "f/2.8", "48.85837° N, 2.29448° E"
};

// From the first APP1 segment with EXIF data before the file's first scan.
std::vector<PhotoDetail> PhotoDetailsOfFile(const char* path);
// From the contents of an APP1 segment (which start with "Exif\0\0").
std::vector<PhotoDetail> PhotoDetailsOfSegment(const uint8_t* segment, size_t size);
