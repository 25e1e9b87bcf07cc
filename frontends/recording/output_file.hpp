#pragma once
// An output file that never harms what its name pointed at.
//
// A regular file, or a name with nothing there yet, is written under a
// temporary name beside it and renamed onto it only when complete, so that
// a failed or interrupted write never leaves a truncated file under the
// target's name; the finished file keeps the old one's permissions and owner
// where it can. A symbolic link is followed: its target is replaced, and the
// link stays. A FIFO or a character device (a terminal, the null device) is
// written straight through, with no temporary file and no rename, so that it
// stays what it is. A folder, a block device or a socket is refused.
//
// The temporary name is "." + the target's name + ".partial-" + six random
// characters, the target's name cut short when that would pass the folder's
// limit on a name's length; while it exists it is listed for removal however
// the program ends (frontends/common/interruption.hpp). The folder is opened
// by the path given, not by an absolute one, so that an output works in a
// working folder however deep. A failed write is told in one wording for
// every output, with the reason the first failing write met.
#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>

#include "frontends/common/error_or.hpp"

namespace frontends {

// Where an output goes, found before anything is created, so that outputs
// naming one file can be found out before any is touched.
struct OutputPlace {
    enum class Kind {
        new_file,      // nothing there yet: created
        regular_file,  // replaced
        fifo,          // written straight through
        device,        // a character device: written straight through
    };
    Kind kind = Kind::new_file;
    std::string given;   // as the user named it, for messages
    std::string folder;  // for a file: its folder, as a path from the working folder or from the root
    std::string name;    // and its name there, past any symbolic link the path ends in
    dev_t folder_device = 0;  // the folder itself, however it is reached (a bind mount, a link)
    ino_t folder_inode = 0;
    dev_t device = 0;    // for what exists
    ino_t inode = 0;

    bool exists() const { return kind != Kind::new_file; }
    bool written_through() const { return kind == Kind::fifo || kind == Kind::device; }
    // The same file: the same device and inode when it exists, the same
    // folder (by device and inode) and name when it is still to be created.
    bool same_file(const OutputPlace& other) const;
    // The file `descriptor` is open on, when it exists.
    bool is_open_as(int descriptor) const;
};

// An error when the target cannot be an output: a folder, a block device, a
// socket, a missing folder, a loop of symbolic links.
ErrorOr<OutputPlace> locate_output(const std::string& target);

class OutputFile {
public:
    // Opens the output: the temporary file, or the FIFO or device itself.
    static ErrorOr<OutputFile> create(const OutputPlace& place);
    static ErrorOr<OutputFile> create(const std::string& target);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();  // discards unless committed

    std::FILE* stream() { return stream_; }
    const std::string& target() const { return target_; }
    // "writing <target> failed: <reason>", the reason the first failing
    // write to stream() met, or else `error_number`'s.
    Error write_failure(int error_number = 0) const;
    // Flushes, closes and (for a file) renames onto the target; an error,
    // with the temporary file removed, when any of it fails.
    ErrorOr<void> commit();
    // Closes and removes the temporary file. What went to a FIFO or a device
    // has gone.
    void discard();

    struct Written;  // what the stream's writes met

private:
    OutputFile(std::string target, int descriptor);
    void forget_temporary();

    std::string target_;     // as given
    std::unique_ptr<Written> written_;  // where it does not move with the file
    std::FILE* stream_ = nullptr;
    // For a file; unset when written straight through.
    int folder_ = -1;        // the target's folder, open
    std::string name_;       // the target's name in it
    std::string temporary_;  // the temporary file's name in it, until renamed or removed
    int listed_ = -1;        // its entry in the list of files to remove
};

}  // namespace frontends
