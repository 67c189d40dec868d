// SPDX-License-Identifier: MIT
// What the end-to-end tests compare the screen with: the pictures that kestrix-decode writes,
// and where a screenshot shows one.
#pragma once

#include <QImage>
#include <QPoint>
#include <optional>
#include <string>

// The picture as kestrix-decode writes it for the file (with `options`), in RGB; null when it
// cannot be decoded.
QImage DecodedPicture(const std::string& jpeg, const std::string& name,
                      const std::string& options = "");
// The sample picture enlarged to 1920 x 1278 (larger than the screens of the tests) and written
// by cjpeg as `name`.jpg in the test folder; its path, or empty.
std::string EnlargedSample(const std::string& name);
// Whether the screenshot shows the picture exactly with its top-left corner at (left, top), and
// `background` all around it.
bool ShowsPictureAt(const QImage& shot, const QImage& picture, int left, int top, QRgb background);
// Where the screenshot shows the whole picture exactly, its top left; or nullopt.
std::optional<QPoint> FindPicture(const QImage& shot, const QImage& picture);
