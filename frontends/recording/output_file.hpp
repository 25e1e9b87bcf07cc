#pragma once
// A file written under a temporary name beside its target and renamed onto
// it only when complete, so that a failed or interrupted write never leaves a
// truncated file under the target's name.
#include <cstdio>
#include <string>

#include "frontends/common/error_or.hpp"

namespace frontends {

class OutputFile {
public:
    // Creates the temporary file; an error when the target's folder cannot
    // take it or the target is a folder.
    static ErrorOr<OutputFile> create(const std::string& target);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();  // removes the temporary file unless committed

    std::FILE* stream() { return stream_; }
    const std::string& target() const { return target_; }
    // Flushes, closes and renames onto the target; an error, with the
    // temporary file removed, when any of it fails.
    ErrorOr<void> commit();
    // Closes and removes the temporary file.
    void discard();

private:
    OutputFile(std::string target, std::string temporary, std::FILE* stream);

    std::string target_;
    std::string temporary_;
    std::FILE* stream_;
};

}  // namespace frontends
