/*
 * Answers file calls from the maps and sets a test fills in. Paths pass through Normal before each
 * lookup, so a test must store its keys in that form too. Only ReplaceFile obeys the ordered write
 * failures and is logged in `writes`; CopyFile does neither.
 */
#include "core/platform/scripted_file_system.h"

namespace voxa {

std::u16string ScriptedFileSystem::Normal(const std::u16string& path) {
  std::u16string result;
  for (char16_t c : path) {
    if (c == u'\\') c = u'/';
    if (c == u'/' && !result.empty() && result.back() == u'/') continue;
    result.push_back(c);
  }
  // A lone "/" stays, as the root.
  if (result.size() > 1 && result.back() == u'/') result.pop_back();
  return result;
}

FileRead ScriptedFileSystem::ReadFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  const std::u16string normal = Normal(path);
  if (unreadable.count(normal) || folders.count(normal)) return FileRead::Unreadable;
  auto it = files.find(normal);
  if (it == files.end()) return FileRead::Missing;
  bytes = it->second;
  return FileRead::Read;
}

bool ScriptedFileSystem::ReplaceFile(const std::u16string& path, const std::string& bytes) {
  // A negative count means no limit. A write refused below for its folder still uses one up.
  if (writesFail || writesLeft == 0) return false;
  if (writesLeft > 0) --writesLeft;
  const std::u16string normal = Normal(path);
  if (folders.count(normal)) return false;
  const size_t slash = normal.rfind(u'/');
  // "/a/b.ini" needs "/a" in `folders`; a bare name or a file directly under the root needs no
  // folder.
  if (slash != std::u16string::npos && slash > 0 && !folders.count(normal.substr(0, slash)))
    return false;
  files[normal] = bytes;
  writes.push_back(normal);
  return true;
}

bool ScriptedFileSystem::Exists(const std::u16string& path) {
  const std::u16string normal = Normal(path);
  return files.count(normal) || folders.count(normal);
}

bool ScriptedFileSystem::MakeFolders(const std::u16string& path) {
  const std::u16string normal = Normal(path);
  // "/a/b" adds "/a", then "/a/b". Levels added before a file blocks the way remain.
  for (size_t at = 1; at <= normal.size(); ++at) {
    if (at < normal.size() && normal[at] != u'/') continue;
    const std::u16string level = normal.substr(0, at);
    if (files.count(level)) return false;
    folders.insert(level);
  }
  return true;
}

bool ScriptedFileSystem::CopyFile(const std::u16string& from, const std::u16string& to) {
  auto it = files.find(Normal(from));
  if (it == files.end() || files.count(Normal(to))) return false;
  files[Normal(to)] = it->second;
  return true;
}

}  // namespace voxa
