#include "windows/wide_text.h"

#include "windows/win32.h"

namespace win {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), out.data(), n);
  return out;
}

bool ToAnsi(std::wstring_view text, std::string& bytes) {
  bytes.clear();
  if (text.empty()) return true;
  // A system whose ANSI code page is UTF-8 takes neither the flag nor the
  // question whether a stand-in was used; everything but a lone surrogate
  // fits it, and the caller reads the bytes back to tell.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL standIn = FALSE;
  BOOL* usedStandIn = utf8 ? nullptr : &standIn;
  int n = WideCharToMultiByte(CP_ACP, flags, text.data(), int(text.size()), nullptr, 0, nullptr,
                              usedStandIn);
  if (n <= 0 || standIn) return false;
  bytes.resize(size_t(n));
  WideCharToMultiByte(CP_ACP, flags, text.data(), int(text.size()), bytes.data(), n, nullptr,
                      usedStandIn);
  return !standIn;
}

}  // namespace win
