/*
 * Gives file access through Win32 calls, reporting failure by return value. Reading tells an
 * absent file from one that is there but cannot be read. Replacing writes a temporary file beside
 * the target and moves it over the target only once it is complete, so a failed write leaves the
 * old content in place. Most checks rest on the attributes lookup, whose answer can be outdated by
 * the next call, so later steps test for failure again.
 */
#include "windows/file_system.h"

#include "windows/win32.h"

#include <algorithm>
#include <exception>

namespace win {

namespace {

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// Errors that mean nothing is at the path. Others, such as denied access, make ReadFile answer
// Unreadable, so a caller does not take an existing file for an absent one.
bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    // Keeps the destructor from closing the same handle a second time.
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

}  // namespace

FileRead FileSystem::ReadFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES)
    return Missing(GetLastError()) ? FileRead::Missing : FileRead::Unreadable;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return FileRead::Unreadable;
  Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The file can vanish between the attributes lookup and the open, so Missing is possible here
  // too.
  if (!file.Valid()) return Missing(GetLastError()) ? FileRead::Missing : FileRead::Unreadable;
  // Only a file on a disk has an end that a read reaches without waiting.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return FileRead::Unreadable;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return FileRead::Unreadable;
  try {
    bytes.resize(size_t(size.QuadPart));
  } catch (const std::exception&) {
    bytes.clear();
    return FileRead::Unreadable;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // ReadFile counts in a DWORD, so large files go in pieces of at most 1 GiB: 2.5 GiB takes at
    // least three reads.
    DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), got = 0;
    if (!::ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr)) {
      bytes.clear();
      return FileRead::Unreadable;
    }
    if (got == 0) break;  // the file shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return FileRead::Read;
}

bool FileSystem::Replace(const std::wstring& path, const std::string& bytes) {
  // The target may be absent or a file; a folder of that name is refused before anything is
  // written.
  if (Attributes(path) != INVALID_FILE_ATTRIBUTES && !IsFile(path)) return false;
  // Lies in the target's folder, so the final move is a rename within it. Process id and tick
  // count keep names apart, and CREATE_NEW fails on a clash instead of overwriting.
  std::wstring temp =
      path + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(GetTickCount64()) + L".tmp";
  {
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
      DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), wrote = 0;
      // A write that succeeds with zero bytes counts as failure; otherwise the loop would never
      // end.
      ok = WriteFile(file.Get(), bytes.data() + done, want, &wrote, nullptr) && wrote > 0;
      done += wrote;
    }
    // On the disk before it takes the old file's place.
    ok = ok && FlushFileBuffers(file.Get());
    // The file was opened without sharing, so neither the delete nor the move below could work
    // while it is open.
    file.Close();
    if (!ok) {
      DeleteFileW(temp.c_str());
      return false;
    }
  }
  if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

bool FileSystem::IsFile(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystem::Exists(const std::wstring& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FileSystem::MakeFolders(const std::wstring& path) {
  std::wstring p = path;
  while (p.size() > 1 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
  if (p.empty()) return false;
  DWORD a = Attributes(p);
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // For a new "C:\a\b" the cut is at 4, so "C:\a" is made first. There the cut is at 2, right
  // after the colon, and the climb stops.
  size_t cut = p.find_last_of(L"\\/");
  // The parent first; a drive ("C:") or the root ends the climb.
  if (cut != std::wstring::npos && cut > 0 && p[cut - 1] != L':' && p[cut - 1] != L'\\' &&
      !MakeFolders(p.substr(0, cut)))
    return false;
  if (CreateDirectoryW(p.c_str(), nullptr)) return true;
  a = Attributes(p);  // made meanwhile by someone else counts too
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystem::Copy(const std::wstring& from, const std::wstring& to) {
  // TRUE makes the copy fail when the target exists, so nothing is overwritten.
  return CopyFileW(from.c_str(), to.c_str(), TRUE) != 0;
}

std::wstring FileSystem::ResolveFile(const std::wstring& path) {
  // An empty result means no file is there; a folder gives the same answer.
  return IsFile(path) ? path : std::wstring();
}

}  // namespace win
