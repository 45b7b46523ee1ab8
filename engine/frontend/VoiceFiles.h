// CVoiceFiles: where the engine reads a voice's table files (symbols, phonegraphs, stems, trees, questions,
// the phone map, vectors, join statistics, model tables): from the copies its voice image keeps, else from its
// folder. A voice image is thereby whole on its own: a voice started from nothing but its image reads every
// table it needs from there.
//
// While an image is built, every table file opened through here is kept, and the build writes the kept files
// into the image ("<dataset>/voice_files", a head of mark "FILS" and the data's size, and
// "<dataset>/voice_files_data": per file its name's length, its name, its size and its bytes, each part padded
// to 4 bytes). The image is outside input: a table that does not parse whole is reported and left unused.
// Recordings, occurrences and pitch marks are kept in the image in their own forms, not as files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>

namespace zelora::engine {

class CGlobalMem;

class CVoiceFiles {
 public:
  // The voice's folder ("" for a voice given only as an image in memory).
  void SetFolder(const std::string& folder) { folder_ = folder; }
  // Keep every table file opened from now on (an image build).
  void KeepOpened(bool on) { keeping_ = on; }

  // Opens a table file of the voice for reading (binary mode or text): the image's copy when it keeps one,
  // else the file itself. `size` gets its size. Null when there is neither, or the file is larger than `limit`.
  FILE* Open(const std::string& path, bool binary, size_t* size = nullptr, size_t limit = SIZE_MAX);
  // Whether the image keeps a copy of the file at `path`.
  bool Kept(const std::string& path) const { return files_.count(Relative(path)) != 0; }

  // Takes the files the voice's image keeps; false (logged) when the image holds a table that is damaged.
  bool Attach(CGlobalMem& image, const std::string& dataset);
  // Writes the kept files into the image being built. False (logged) on failure.
  bool WriteTo(CGlobalMem& image, const std::string& dataset) const;

 private:
  // The name of `path` inside the voice's folder, or "" when it lies elsewhere.
  std::string Relative(const std::string& path) const;

  std::string folder_;
  bool keeping_ = false;
  std::map<std::string, std::span<const uint8_t>> files_;  // the image's copies, by name in the folder
  std::map<std::string, std::string> keptBytes_;           // files kept for the image being built
};

// Whether a file item's name stays inside its folder (relative, no ".." component).
bool IsInsideName(const char* name);

// Whether a stem is a plain file name (no folder part, no "." or "..", at most 255 characters).
bool IsPlainStem(const std::string& name);

}  // namespace zelora::engine
