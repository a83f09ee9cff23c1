#include "platform/picture_file.h"

#include "core/display/windows_bitmap.h"

#include <turbojpeg.h>
// After turbojpeg.h, whose types jpeglib.h does not need; jpeglib.h needs
// stdio's FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace picture {
namespace {

// Refused by the memory the decoded picture would need, not by its shape:
// a long panorama and a square photo of the same size cost the same.
bool WithinLimits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height * 4 <= kMaxPictureBytes;
}

// QImage's Format_RGB32 keeps 0xAARRGGBB in a native uint32_t; TurboJPEG
// names pixel formats by byte order.
int NativeRgb32PixelFormat() {
  return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
}

struct TjHandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleDeleter>;

// --- JPEG ---------------------------------------------------------------------
//
// Decoded through libjpeg's own interface: its warnings (stray bytes before a
// marker, common in camera and editor output; a file cut short, whose missing
// rows come out grey) still give a whole picture, as libjpeg's own programs
// show it, while an error at any point refuses the file. TurboJPEG's call
// cannot tell an error that follows a warning from the warning.

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings and traces go nowhere.
void JpegMessage(j_common_ptr, int) {}

// A progressive file may hold any number of scans, each a pass over the whole
// picture; as many as TurboJPEG allows are plenty for a real one.
void JpegProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > 500) JpegError(info);
}

void StartJpeg(jpeg_decompress_struct& info, JpegErrors& errors, jpeg_progress_mgr& progress,
               const unsigned char* buffer, unsigned long size) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegError;
  errors.manager.emit_message = JpegMessage;
  jpeg_create_decompress(&info);
  progress.progress_monitor = JpegProgress;
  info.progress = &progress;
  jpeg_mem_src(&info, buffer, size);
}

// The two functions below hold nothing but plain C data, so that the jump
// back from an error leaves nothing half made.
bool JpegSize(const unsigned char* buffer, unsigned long size, int& width, int& height) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  StartJpeg(info, errors, progress, buffer, size);
  jpeg_read_header(&info, TRUE);
  width = int(info.image_width);
  height = int(info.image_height);
  jpeg_destroy_decompress(&info);
  return true;
}

bool JpegPixels(const unsigned char* buffer, unsigned long size, QImage& image) {
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  const int width = image.width(), height = image.height();
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  StartJpeg(info, errors, progress, buffer, size);
  jpeg_read_header(&info, TRUE);
  // QImage's Format_RGB32 keeps 0xFFRRGGBB in a native uint32_t.
  info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  if (int(info.output_width) != width || int(info.output_height) != height ||
      info.output_components != 4)
    JpegError(reinterpret_cast<j_common_ptr>(&info));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = bits + qsizetype(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QString ResolveFile(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  if (info.isFile()) return path;
  const QString name = info.fileName();
  const QDir folder = info.dir();
  if (name.isEmpty() || !folder.exists()) return {};
  // Regular files only (links to them included): a FIFO, socket or device
  // of that name is no picture, and opening a FIFO would wait for a writer.
  const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0 && QFileInfo(folder.filePath(entry)).isFile())
      return folder.filePath(entry);
  return {};
}

std::optional<QByteArray> ReadFile(const QString& path) {
  // Opened without blocking, so that a FIFO put in the file's place after it
  // was found cannot hold the program, and read only when it is a regular
  // file: a device such as /dev/zero would never end.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (file.size() > kMaxFileBytes) return std::nullopt;
  // Read in pieces: QIODevice::read(limit) would reserve the whole limit,
  // 256 MiB, for every small picture. The size is checked again as we go,
  // since a file may grow (or report no size) while being read.
  QByteArray data;
  data.reserve(qsizetype(file.size()));
  char piece[64 * 1024];
  for (;;) {
    const qint64 got = file.read(piece, sizeof piece);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    if (data.size() + got > kMaxFileBytes) return std::nullopt;
    data.append(piece, qsizetype(got));
  }
  return data;
}

std::optional<QImage> DecodeJpeg(const QByteArray& data) {
  if (data.isEmpty()) return std::nullopt;
  const auto* buffer = reinterpret_cast<const unsigned char*>(data.constData());
  const auto size = static_cast<unsigned long>(data.size());
  int width = 0, height = 0;
  if (!JpegSize(buffer, size, width, height) || !WithinLimits(width, height)) return std::nullopt;
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  if (!JpegPixels(buffer, size, image)) return std::nullopt;
  return image;
}

std::optional<QImage> DecodeWindowsBitmap(const QByteArray& bytes) {
  // The core's reader; its pixels become the image's without a copy, so a
  // picture at the size limit does not need twice the memory.
  auto bitmap = voxa::DecodeWindowsBitmap(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!bitmap) return std::nullopt;
  auto* owned = new voxa::Bitmap32(std::move(*bitmap));
  QImage image(reinterpret_cast<uchar*>(owned->Row(0)), owned->Width(), owned->Height(),
               qsizetype(owned->Width()) * 4, QImage::Format_RGB32,
               [](void* pixels) { delete static_cast<voxa::Bitmap32*>(pixels); }, owned);
  if (image.isNull()) {
    delete owned;
    return std::nullopt;
  }
  return image;
}

std::optional<QImage> LoadJpegFile(const QString& path) {
  const auto data = ReadFile(path);
  if (!data) return std::nullopt;
  return DecodeJpeg(*data);
}

std::optional<QImage> LoadPictureFile(const QString& path) {
  // One bounded read of a regular file for every decoder; Qt's readers get
  // the bytes rather than the name, so that they never open the file
  // themselves.
  const auto data = ReadFile(path);
  if (!data) return std::nullopt;
  if (data->startsWith("BM")) return DecodeWindowsBitmap(*data);
  QBuffer buffer;
  buffer.setData(*data);
  buffer.open(QIODevice::ReadOnly);
  // The extension's format first; when the content is not of that format,
  // the content decides, as Qt does for a file opened by name.
  QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  if (!QImageReader(&buffer, format).canRead()) format.clear();
  buffer.seek(0);
  QImageReader reader(&buffer, format);
  reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
  const QSize announced = reader.size();
  if (announced.isValid() && !WithinLimits(announced.width(), announced.height()))
    return std::nullopt;
  QImage image;
  if (!reader.read(&image) || !WithinLimits(image.width(), image.height())) return std::nullopt;
  image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  return image;
}

namespace {

// The Y, Cb, Cr sample values whose flat 8 x 8 blocks libjpeg's decoder turns
// into exactly `colour`, searched near the standard conversion.
std::optional<std::array<uchar, 3>> ExactSamples(uint32_t colour) {
  const double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  const double y0 = 0.299 * r + 0.587 * g + 0.114 * b;
  const double cb0 = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
  const double cr0 = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
  auto clamp = [](double v) { return std::clamp(std::lround(v), 0L, 255L); };
  std::optional<std::array<uchar, 3>> best;
  double bestMargin = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dcb = -6; dcb <= 6; ++dcb)
      for (int dcr = -6; dcr <= 6; ++dcr) {
        const long y = std::lround(y0) + dy, cb = std::lround(cb0) + dcb,
                   cr = std::lround(cr0) + dcr;
        if (y < 0 || y > 255 || cb < 0 || cb > 255 || cr < 0 || cr > 255) continue;
        const double rr = y + 1.402 * (cr - 128);
        const double gg = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128);
        const double bb = y + 1.772 * (cb - 128);
        if (clamp(rr) != long(r) || clamp(gg) != long(g) || clamp(bb) != long(b)) continue;
        // Prefer values that stay clear of a rounding boundary.
        auto margin = [](double v, long target) {
          if ((target == 0 && v < 0) || (target == 255 && v > 255)) return 0.5;
          return 0.5 - std::abs(v - double(target));
        };
        const double m = std::min({margin(rr, long(r)), margin(gg, long(g)), margin(bb, long(b))});
        if (!best || m > bestMargin) {
          best = std::array<uchar, 3>{uchar(y), uchar(cb), uchar(cr)};
          bestMargin = m;
        }
      }
  return best;
}

}  // namespace

std::optional<QByteArray> EncodeJpeg(const QImage& source, int quality,
                                     std::optional<uint32_t> keyColour) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  const int width = image.width(), height = image.height();
  TjHandle handle(tjInitCompress());
  if (!handle) return std::nullopt;

  std::vector<uchar> planes[3];
  for (auto& plane : planes) plane.resize(size_t(width) * size_t(height));
  uchar* planePointers[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  int strides[3] = {width, width, width};
  if (tjEncodeYUVPlanes(handle.get(), image.constBits(), width,
                        static_cast<int>(image.bytesPerLine()), height, NativeRgb32PixelFormat(),
                        planePointers, strides, TJSAMP_444, 0) != 0)
    return std::nullopt;
  if (keyColour) {
    const auto samples = ExactSamples(*keyColour);
    if (!samples) return std::nullopt;
    const uint32_t key = *keyColour & 0xFFFFFF;
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < width; ++x)
        if ((row[x] & 0xFFFFFF) == key)
          for (int c = 0; c < 3; ++c) planes[c][size_t(y) * width + x] = (*samples)[c];
    }
  }
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  const unsigned char* constPlanes[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  const int result = tjCompressFromYUVPlanes(handle.get(), constPlanes, width, strides, height,
                                             TJSAMP_444, &jpeg, &jpegSize, quality, 0);
  std::optional<QByteArray> encoded;
  if (result == 0) encoded = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(jpegSize));
  tjFree(jpeg);
  return encoded;
}

QByteArray EncodeWindowsBitmap(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int width = image.width(), height = image.height();
  const int stride = (width * 3 + 3) / 4 * 4;
  const uint32_t pixelBytes = uint32_t(stride) * uint32_t(height);
  QByteArray out(14 + 40 + qsizetype(pixelBytes), '\0');
  auto* p = reinterpret_cast<uchar*>(out.data());
  auto put16 = [&](int at, uint16_t v) { p[at] = uchar(v); p[at + 1] = uchar(v >> 8); };
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = uchar(v >> (8 * i));
  };
  p[0] = 'B';
  p[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 14 + 40);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, pixelBytes);
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(height - 1 - y));
    uchar* dst = p + 54 + size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = uchar(row[x]);
      dst[3 * x + 1] = uchar(row[x] >> 8);
      dst[3 * x + 2] = uchar(row[x] >> 16);
    }
  }
  return out;
}

}  // namespace picture
