// SPDX-License-Identifier: MIT
#include "tests/shell/screen_pictures.h"

#include "tests/support/scratch_files.h"

namespace {

// Runs the command-line decoder and cjpeg to make reference pictures, then compares a screenshot
// with them pixel by pixel. Decoded pictures are converted to RGB32, so equal colours compare as
// equal QRgb values. The row comparison checks no bounds, so the search keeps the whole picture
// inside the screenshot before calling it.
bool RowMatches(const QImage& shot, int x, int y, const QImage& picture, int row) {
  for (int i = 0; i < picture.width(); ++i)
    if (shot.pixel(x + i, y) != picture.pixel(i, row)) return false;
  return true;
}

}  // namespace

QImage DecodedPicture(const std::string& jpeg, const std::string& name,
                      const std::string& options) {
  // The file is named after `name`, so a second decode under the same name overwrites the first.
  std::string bmp = TestFolder() + "/" + name + ".bmp";
  std::string command =
      std::string("'") + KESTRIX_DECODE_PATH + "' " + options + " '" + jpeg + "' '" + bmp + "'";
  if (RunCommand(command) != 0) return QImage();
  return QImage(QString::fromStdString(bmp)).convertToFormat(QImage::Format_RGB32);
}

std::string EnlargedSample(const std::string& name) {
  QImage sample = DecodedPicture(KESTRIX_SAMPLE_PATH, name + "-sample", "--true-colour");
  std::string ppm = TestFolder() + "/" + name + ".ppm", jpeg = TestFolder() + "/" + name + ".jpg";
  // The order matters: the scaled picture must be saved before cjpeg reads it, and a failed step
  // skips the rest.
  if (sample.isNull() ||
      !sample.scaled(1920, 1278, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
           .save(QString::fromStdString(ppm), "PPM") ||
      RunCommand("cjpeg -quality 90 '" + ppm + "' > '" + jpeg + "'") != 0)
    return "";
  return jpeg;
}

bool ShowsPictureAt(const QImage& shot, const QImage& picture, int left, int top, QRgb background) {
  if (left < 0 || top < 0 || left + picture.width() > shot.width() ||
      top + picture.height() > shot.height())
    return false;
  // Every pixel of the screenshot counts, so one stray pixel outside the picture fails too.
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      bool inside =
          x >= left && y >= top && x < left + picture.width() && y < top + picture.height();
      if (shot.pixel(x, y) != (inside ? picture.pixel(x - left, y - top) : background))
        return false;
    }
  }
  return true;
}

std::optional<QPoint> FindPicture(const QImage& shot, const QImage& picture) {
  for (int y = 0; y + picture.height() <= shot.height(); ++y) {
    for (int x = 0; x + picture.width() <= shot.width(); ++x) {
      // The single-pixel test rejects most positions cheaply before a row is compared.
      if (shot.pixel(x, y) != picture.pixel(0, 0) || !RowMatches(shot, x, y, picture, 0)) continue;
      int row = 1;
      while (row < picture.height() && RowMatches(shot, x, y + row, picture, row)) ++row;
      if (row == picture.height()) return QPoint(x, y);
    }
  }
  return std::nullopt;
}
