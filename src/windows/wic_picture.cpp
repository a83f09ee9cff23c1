/*
 * Decodes a picture through a chain of WIC objects: factory, decoder, first frame, then a
 * converter to 32-bit BGRA whose output is copied into the Picture. Each step needs the one before
 * it, and any failure returns nothing while the destructors release what was already obtained.
 */
#include "windows/wic_picture.h"

#include "windows/win32.h"
#include <wincodec.h>

namespace win {

namespace {

// COM for this call: joins the thread's apartment when it has one already.
class ComScope {
 public:
  // A thread already in another apartment mode makes this fail, yet COM stays usable there. The
  // destructor then skips CoUninitialize, which must balance successful calls only.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

template <typename T>
class Ref {
 public:
  ~Ref() {
    if (p_) p_->Release();
  }
  // Overwrites the pointer without releasing it, so it is meant for a Ref that is still empty.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace

std::optional<Picture> DecodePictureFile(const std::wstring& path) {
  // Declared first so that it is destroyed last: the interfaces below must be released before COM
  // is closed.
  ComScope com;
  Ref<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
    return std::nullopt;
  Ref<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out())))
    return std::nullopt;
  Ref<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.Out()))) return std::nullopt;
  UINT width = 0, height = 0;
  // Checked before any pixel memory is taken. 20000 by 20000 passes the side limit but is refused,
  // as 400,000,000 pixels exceed 268,435,456.
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 ||
      width > UINT(kMaxSide) || height > UINT(kMaxSide) ||
      int64_t(width) * int64_t(height) > kMaxPixels)
    return std::nullopt;
  Ref<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  Picture picture;
  picture.width = int(width);
  picture.height = int(height);
  try {
    // The bounds keep the byte count at 1 GiB or less, so it fits the UINT that CopyPixels takes.
    picture.pixels.resize(size_t(width) * height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // BGRA bytes are 0xAARRGGBB in a little-endian uint32_t.
  if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(picture.pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(picture.pixels.data()))))
    return std::nullopt;
  // Alpha is overwritten, not blended: 0x80112233 becomes 0xFF112233.
  for (uint32_t& p : picture.pixels) p |= 0xFF000000u;  // the meter shows pictures opaque
  return picture;
}

}  // namespace win
