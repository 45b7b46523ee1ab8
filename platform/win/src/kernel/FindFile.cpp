// FindFirstFile / FindNextFile / FindClose: folder listings with wildcards over the virtual view.
#include <algorithm>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <type_traits>
#include <vector>

#include "FileSupport.h"
#include "win/files.h"

using namespace zelora::win;

namespace {

struct FoundEntry {
  std::string name;  // UTF-8
  DWORD attributes = 0;
  FILETIME creation{}, access{}, write{};
  uint64_t size = 0;
};

class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  const char* Kind() const override { return "find"; }

  // Fills `data` with the next entry whose name fits; false when there is none left.
  template <class Data>
  bool Next(Data* data) {
    using C = std::remove_reference_t<decltype(data->cFileName[0])>;
    while (next_ < entries_.size()) {
      const FoundEntry& e = entries_[next_++];
      std::basic_string<C> name = filekit::FromUtf8<C>(e.name);
      if (name.size() >= MAX_PATH) continue;
      data->dwFileAttributes = e.attributes;
      data->ftCreationTime = e.creation;
      data->ftLastAccessTime = e.access;
      data->ftLastWriteTime = e.write;
      data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
      data->nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
      data->dwReserved0 = 0;
      data->dwReserved1 = 0;
      filekit::CopyTruncated<C>(name, data->cFileName, MAX_PATH);
      data->cAlternateFileName[0] = 0;
      return true;
    }
    return false;
  }

 private:
  std::vector<FoundEntry> entries_;
  size_t next_ = 0;
};

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool Matches(const std::u16string& pattern, const std::u16string& name) {
  if (filekit::WildcardMatch(pattern, name)) return true;
  // "name.*" also matches "name" (no extension), as the platform's matching does.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, u".*") == 0 &&
      name.find(u'.') == std::u16string::npos)
    return filekit::WildcardMatch(std::u16string_view(pattern).substr(0, pattern.size() - 2), name);
  return false;
}

// `follow`: describe what a link points at (the "." and ".." entries name the folder being listed); a listed
// entry that is a symbolic link is described as itself, a reparse point, so that no walk enters it.
bool Describe(const std::string& path, const std::string& name, FoundEntry& e, bool follow) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  const bool link = S_ISLNK(st.st_mode);
  if (link && follow && stat(path.c_str(), &st) != 0) return false;
  e.name = name;
  e.attributes = filekit::AttributesOf(name, st);
  if (link && !follow) {
    e.attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    e.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  }
  e.creation = filekit::CreationTime(path, -1, st);
  e.access = filekit::ToFileTime(st.st_atim);
  e.write = filekit::ToFileTime(st.st_mtim);
  e.size = S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  return true;
}

template <class Data>
HANDLE FindFirst(const std::string& pattern, Data* data) {
  if (!data || pattern.empty()) {
    SetLastError(pattern.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string p = pattern;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.back() == '/') {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto slash = p.rfind('/');
  std::string folderPart = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
  std::string namePart = slash == std::string::npos ? p : p.substr(slash + 1);
  if (HasWildcard(folderPart)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const std::string folder = FullPath(folderPart);
  std::u16string want = filekit::FoldName(namePart);
  if (want == u"*.*") want = u"*";

  std::vector<FoundEntry> found;
  bool anyFolder = false;
  if (folder != "/") {
    for (const char* dots : {".", ".."}) {
      FoundEntry e;
      std::string real = MapFullPath(dots[1] ? filekit::ParentOf(folder) : folder, PathUse::kRead);
      if (Matches(want, filekit::FoldName(dots)) && Describe(real, dots, e, true)) found.push_back(e);
    }
  }
  std::vector<FoundEntry> listed;
  std::map<std::u16string, bool> seenInData;  // folded names taken from an earlier (data) folder
  std::vector<std::string> views = filekit::ViewFolders(folder);
  for (size_t v = 0; v < views.size(); ++v) {
    DIR* d = opendir(views[v].c_str());
    if (!d) continue;
    anyFolder = true;
    std::vector<std::u16string> here;
    while (dirent* ent = readdir(d)) {
      std::string name = ent->d_name;
      if (name == "." || name == "..") continue;
      std::u16string folded = filekit::FoldName(name);
      if (seenInData.count(folded)) continue;
      here.push_back(folded);
      if (!Matches(want, folded)) continue;
      FoundEntry e;
      if (Describe(views[v] + "/" + name, name, e, false)) listed.push_back(e);
    }
    closedir(d);
    for (auto& f : here) seenInData[f] = true;
  }
  if (!anyFolder) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(listed.begin(), listed.end(), [](const FoundEntry& a, const FoundEntry& b) {
    std::u16string fa = filekit::FoldName(a.name), fb = filekit::FoldName(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  found.insert(found.end(), listed.begin(), listed.end());
  auto object = std::make_shared<FindObject>(std::move(found));
  if (!object->Next(data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(object);
}

template <class Data>
BOOL FindNext(HANDLE find, Data* data) {
  auto object = LookupHandleAs<FindObject>(find);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!object->Next(data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) { return FindFirst(filekit::ToUtf8(pattern), data); }
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) { return FindFirst(filekit::ToUtf8(pattern), data); }
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) { return FindNext(find, data); }
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) { return FindNext(find, data); }

BOOL FindClose(HANDLE find) {
  if (!LookupHandleAs<FindObject>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RemoveHandle(find);
  return TRUE;
}
