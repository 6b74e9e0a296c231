// A folder of the test's own.
#pragma once

#include <filesystem>
#include <string>

namespace dsa98::testing {

// A folder of its own under the system's temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace dsa98::testing
