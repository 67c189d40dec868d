// SPDX-License-Identifier: MIT
// The picture on the clipboard. It is the shown picture's own block, shared rather than copied
// (GlobalShare), and is offered as the data that others ask for only when they ask: image/bmp
// is the block behind a file header; image/png is encoded from it on a thread of its own at
// the background priority, and offered once it is done, for pictures up to PNG_MOST_PIXELS (a
// larger picture's encoding would take longer than a paste should wait, and as much memory as
// the picture again); the file's path as text and as its address. The window's thread never
// converts a picture, so a paste never holds it up.
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/bitmap.h"
#include "platform/core/memory.h"
#include "platform/core/threads.h"
#include "platform/window/backend.h"

namespace {

constexpr qint64 PNG_MOST_PIXELS = 48'000'000;
constexpr size_t FILE_HEADER_BYTES = 14;
const QString BMP_TYPE = QStringLiteral("image/bmp");
const QString PNG_TYPE = QStringLiteral("image/png");

// The PNG of a picture, once its thread has made it.
struct EncodedPng {
  std::mutex lock;
  bool done = false;
  QByteArray bytes;
};

// The picture, top row first, as a QImage of its own (8-bit with its colour table, or 24-bit).
QImage TopDownImage(const BITMAPINFOHEADER* header) {
  int width = header->biWidth, height = header->biHeight;
  bool indexed = header->biBitCount == 8;
  QImage image(width, height, indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
  if (image.isNull()) return image;
  const auto* base = reinterpret_cast<const uint8_t*>(header);
  if (indexed) {
    const auto* colours = reinterpret_cast<const RGBQUAD*>(base + header->biSize);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
      table.append(qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue));
    image.setColorTable(table);
  }
  const uint8_t* rows = base + DibPixelsOffset(*header);
  uint32_t stride = DibRowBytes(width, header->biBitCount);
  size_t row_bytes = static_cast<size_t>(width) * (indexed ? 1 : 3);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), rows + static_cast<size_t>(height - 1 - y) * stride, row_bytes);
  // The block's rows are blue, green, red, which Format_BGR888 reads as such.
  return image;
}

void EncodePng(HGLOBAL picture, const BITMAPINFOHEADER* header, std::shared_ptr<EncodedPng> png) {
  KeepProcessSignalsFromThisThread();
  LowerThisThreadsPriority();
  QByteArray bytes;
  {
    QImage image = TopDownImage(header);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image)) bytes.clear();
  }
  {
    std::lock_guard<std::mutex> hold(png->lock);
    png->bytes = std::move(bytes);
    png->done = true;
  }
  GlobalFree(picture);  // this thread's share
}

class PictureOnClipboard : public QMimeData {
 public:
  PictureOnClipboard(HGLOBAL picture, const QString& file)
      : picture_(GlobalShare(picture)),
        header_(static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture_))),
        png_(std::make_shared<EncodedPng>()) {
    GlobalUnlock(picture_);  // global blocks never move: the bytes stay where they are
    setText(file);
    setUrls({QUrl::fromLocalFile(file)});
    if (qint64{header_->biWidth} * header_->biHeight > PNG_MOST_PIXELS) return;
    try {
      std::thread(EncodePng, GlobalShare(picture_), header_, png_).detach();
    } catch (const std::system_error&) {
      GlobalFree(picture_);  // no thread: no PNG
    }
  }
  PictureOnClipboard(const PictureOnClipboard&) = delete;
  PictureOnClipboard& operator=(const PictureOnClipboard&) = delete;
  ~PictureOnClipboard() override { GlobalFree(picture_); }

  QStringList formats() const override {
    QStringList types = QMimeData::formats();
    types.prepend(BMP_TYPE);
    if (PngReady()) types.prepend(PNG_TYPE);
    return types;
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType meta_type) const override {
    if (type == BMP_TYPE) return BmpFile();
    if (type == PNG_TYPE) {
      std::lock_guard<std::mutex> hold(png_->lock);
      return png_->done && !png_->bytes.isEmpty() ? QVariant(png_->bytes) : QVariant();
    }
    return QMimeData::retrieveData(type, meta_type);
  }

 private:
  bool PngReady() const {
    std::lock_guard<std::mutex> hold(png_->lock);
    return png_->done && !png_->bytes.isEmpty();
  }

  // The BMP file: its header, then the block as it is.
  QByteArray BmpFile() const {
    size_t block = DibPixelsOffset(*header_) + size_t{header_->biSizeImage};
    QByteArray file(static_cast<qsizetype>(FILE_HEADER_BYTES + block), Qt::Uninitialized);
    auto* bytes = reinterpret_cast<uint8_t*>(file.data());
    auto put = [bytes](size_t at, uint32_t value, int count) {
      for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memset(bytes, 0, FILE_HEADER_BYTES);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(FILE_HEADER_BYTES + block), 4);
    put(10, static_cast<uint32_t>(FILE_HEADER_BYTES + DibPixelsOffset(*header_)), 4);
    std::memcpy(bytes + FILE_HEADER_BYTES, header_, block);
    return file;
  }

  HGLOBAL picture_;
  const BITMAPINFOHEADER* header_;
  std::shared_ptr<EncodedPng> png_;
};

}  // namespace

bool BackendSetClipboard(HGLOBAL picture, const char* path) {
  if (GlobalLock(picture) == nullptr) return false;
  GlobalUnlock(picture);
  QGuiApplication::clipboard()->setMimeData(
      new PictureOnClipboard(picture, QFile::decodeName(path)));
  return true;
}
