#pragma once
// A fresh empty folder under the temporary folder for one test's files,
// removed with all it holds when the test is done, so that the tests leave
// nothing behind however they end short of a crash.
#include <filesystem>
#include <string>

namespace tests {

class ScratchFolder {
public:
    // Named "hgcdemo-" + `name` + a unique suffix, so a leftover says whose it is.
    explicit ScratchFolder(const std::string& name);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace tests
