#include "frontends/recording/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace frontends {

namespace {

// The reason is the error number the failing call left, or a plain
// "write error" when a stream failed earlier without saying why.
Error describe(const std::string& path, const char* what, int error_number = errno)
{
    return Error(what + (" " + path) + ": " + (error_number != 0 ? std::strerror(error_number) : "write error"));
}

}  // namespace

ErrorOr<OutputFile> OutputFile::create(const std::string& target)
{
    struct stat status {};
    if (stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return Error("cannot write " + target + ": it is a folder");
    const std::filesystem::path path(target);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : "";
    std::string temporary = folder + "." + path.filename().string() + ".partial-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return describe(target, "cannot create");
    // mkstemp makes the file private; the finished file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        const Error error = describe(target, "cannot create");
        close(descriptor);
        std::remove(temporary.c_str());
        return error;
    }
    return OutputFile(target, std::move(temporary), stream);
}

OutputFile::OutputFile(std::string target, std::string temporary, std::FILE* stream)
    : target_(std::move(target)), temporary_(std::move(temporary)), stream_(stream)
{
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), stream_(std::exchange(other.stream_, nullptr))
{
    other.temporary_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

ErrorOr<void> OutputFile::commit()
{
    errno = 0;
    // On the disk before it takes the target's name, so that a crash leaves the old file or the whole new one.
    const bool written = stream_ != nullptr && std::fflush(stream_) == 0 && !std::ferror(stream_) &&
                         fsync(fileno(stream_)) == 0;
    int failure = written ? 0 : errno;
    const bool closed = stream_ != nullptr && std::fclose(stream_) == 0;
    if (!closed && failure == 0) failure = errno;
    stream_ = nullptr;
    if (!written || !closed) {
        discard();
        return describe(target_, "writing failed for", failure);
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const Error error = describe(target_, "cannot rename the finished file to");
        discard();
        return error;
    }
    temporary_.clear();
    return {};
}

void OutputFile::discard()
{
    if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
    if (!temporary_.empty()) std::remove(std::exchange(temporary_, {}).c_str());
}

}  // namespace frontends
