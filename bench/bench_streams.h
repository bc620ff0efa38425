// Streams for the benchmarks: a reusable read-only source and sinks that only count.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/stream.h"

namespace zub::bench {

class ByteSource : public Stream {
 public:
  explicit ByteSource(const std::vector<uint8_t>& data) : data_(data) {}
  int32_t Read(void* buffer, int32_t count) override {
    size_t n = std::min<size_t>(static_cast<size_t>(count), data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? static_cast<int64_t>(pos_)
                                                                                    : static_cast<int64_t>(data_.size());
    pos_ = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(pos_);
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

// Reads a C stream as it goes, as an extracting tool would.
class FileSource : public Stream {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  int32_t Read(void* buffer, int32_t count) override {
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    std::fseek(file_, static_cast<long>(offset), origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END);
    return std::ftell(file_);
  }

 private:
  std::FILE* file_;
};

// Writes to a C stream (standard output for the whole-process timings).
class FileSink : public Stream {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    return static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
  }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  std::FILE* file_;
};

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size > 0) {
      data.resize(static_cast<size_t>(size));
      data.resize(std::fread(data.data(), 1, data.size(), f));
    }
    std::fclose(f);
  }
  return data;
}

// Text for the benchmarks: the file named by ZUB_BENCH_CORPUS (scripts/bench-codecs
// builds one from the installed licences and manual pages), else the licences on
// this machine, repeated until there are at least minBytes.
inline std::vector<uint8_t> LoadTextCorpus(size_t minBytes) {
  std::vector<uint8_t> data;
  if (const char* path = std::getenv("ZUB_BENCH_CORPUS")) data = ReadWholeFile(path);
  if (data.empty()) {
    const std::string dir = "/usr/share/common-licenses/";
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::vector<uint8_t> part = ReadWholeFile(dir + e->d_name);
        data.insert(data.end(), part.begin(), part.end());
      }
      closedir(d);
    }
  }
  // Repeats lie far outside the 8 KB window and so do not make the text easier.
  std::vector<uint8_t> corpus = data;
  while (!data.empty() && corpus.size() < minBytes) corpus.insert(corpus.end(), data.begin(), data.end());
  return corpus;
}

// Picture-like data: rows of long runs with some noise, the kind RLE is for.
inline std::vector<uint8_t> MakeRunData(size_t bytes) {
  std::vector<uint8_t> out;
  uint32_t x = 12345;
  while (out.size() < bytes) {
    x = x * 1103515245 + 12345;
    size_t run = 1 + ((x >> 16) % 300);
    out.insert(out.end(), run, static_cast<uint8_t>(x >> 8));
  }
  out.resize(bytes);
  return out;
}

}  // namespace zub::bench
