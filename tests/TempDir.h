// A fresh folder per test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// Makes a uniquely named folder under the system's temporary path on construction and deletes the
// whole tree on destruction, so each object has exactly one owner and can't be copied. File only
// joins a name to the folder's path and creates nothing. ReadBytes and WriteBytes work apart from
// the class and move whole files in binary mode.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mapwright-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this
    // call.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary folder");
    }
    Root = pattern;
  }
  ~TTempDir() {
    // The error_code overload doesn't throw on a failed removal, which in a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return Root; }
  std::string File(const std::string& name) const { return (Root / name).string(); }

 private:
  std::filesystem::path Root;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  // A file that can't be opened reads as an empty vector, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
