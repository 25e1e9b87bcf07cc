/*
 * Writes an output under a temporary name in the target's own folder and renames it onto the
 * target once complete; a FIFO or character device is written directly. The target is first
 * resolved to a place (kind, folder, final name, device and inode numbers), from which create
 * opens a descriptor and wraps it in a stdio stream. The caller fills that stream and then calls
 * commit; discard, which the destructor runs too, drops whatever was not committed. The folder's
 * descriptor, the temporary name and its list entry belong together: they are taken in create and
 * given up by commit or discard.
 */
#include "frontends/recording/output_file.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "frontends/common/interruption.hpp"

namespace frontends {

namespace {

std::string reason(int error_number) { return error_number != 0 ? std::strerror(error_number) : "write error"; }

// The reason is the error number the failing call left, or a plain
// "write error" when a stream failed earlier without saying why.
Error describe(const std::string& path, const char* what, int error_number = errno)
{
    // The parentheses make a std::string first, as two C strings cannot be added. The default
    // errno is read at the call, so nothing that may change it can come between the failing call
    // and this one.
    return Error(what + (" " + path) + ": " + reason(error_number));
}

constexpr int most_links_followed = 40;  // as the kernel does

std::string folder_of(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.gif" has an empty parent, which could be neither opened nor joined to
    // a link.
    if (parent.empty()) return ".";
    return parent.string();
}

// Empty for a path ending in a slash; locate_output refuses that.
std::string name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Six characters, as mkstemp takes, to make the temporary name unique.
std::string random_characters()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    // Both bounds are inclusive and sizeof counts the closing zero: 63 bytes hold 62 characters,
    // the last at index 61.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    std::string characters(6, ' ');
    for (char& character : characters) character = alphabet[pick(device)];
    return characters;
}

// "." + name + ".partial-" + random, with the name cut short (at a character's
// start in UTF-8) to fit in `name_max` bytes.
std::string temporary_name(const std::string& name, long name_max)
{
    const std::string tail = ".partial-" + random_characters();
    // With a limit of 255 and a tail of 15 bytes, 239 are left after the dot, so a name of 250
    // bytes loses its last 11. A limit below the tail's length makes this negative, hence the
    // floor of 0 below.
    const long room = name_max - 1 - static_cast<long>(tail.size());
    std::size_t kept = std::min(name.size(), static_cast<std::size_t>(std::max(room, 0L)));
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    std::string temporary(1, '.');
    temporary.append(name, 0, kept).append(tail);
    return temporary;
}

mode_t permissions_for_new_files()
{
    // umask tells the old mask only while setting a new one, so the second call puts it back. A
    // mask of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The name a file is written under: `target`, through the symbolic links it
// ends in (dangling or not) to the name that is no link, or that has nothing there yet.
ErrorOr<std::string> follow_links(const std::string& target)
{
    std::string path = target;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        // lstat looks at the link itself. Where nothing is there, the path reached so far is the
        // name to create, be it a new target or the end of a dangling link.
        if (lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return path;
            return describe(target, "cannot create");
        }
        if (!S_ISLNK(status.st_mode)) return path;
        // Forty links are followed; a forty-first, or a loop, ends here.
        if (followed == most_links_followed) return describe(target, "cannot create", ELOOP);
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return describe(target, "cannot create");
        // readlink writes no closing zero, so its length is what marks the end.
        link.resize(static_cast<std::size_t>(length));
        // A relative link counts from the folder it lies in, not the working directory: /a/b
        // pointing to c/d becomes /a/c/d.
        path = link.starts_with("/") ? link : (std::filesystem::path(folder_of(path)) / link).string();
    }
}

}  // namespace

// The stream's writes go through here, to keep the reason of the first that failed.
struct OutputFile::Written {
    int descriptor = -1;
    int first_error = 0;

    // Goes on after a partial write. A failed write, or one that takes nothing (EIO, as errno says
    // nothing then), ends the loop, and the short count tells stdio that the stream has failed.
    static ssize_t write(void* cookie, const char* bytes, std::size_t size)
    {
        auto& written = *static_cast<Written*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t length = ::write(written.descriptor, bytes + done, size - done);
            if (length <= 0) {
                if (written.first_error == 0) written.first_error = length < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(length);
        }
        return static_cast<ssize_t>(done);
    }
    static int close(void* cookie)
    {
        auto& written = *static_cast<Written*>(cookie);
        // A write error may first show at the close, so it is kept too, and the result makes
        // fclose fail.
        const int closed = ::close(std::exchange(written.descriptor, -1));
        if (closed != 0 && written.first_error == 0) written.first_error = errno;
        return closed;
    }
};

OutputFile::OutputFile(std::string target, int descriptor) : target_(std::move(target)), written_(std::make_unique<Written>())
{
    written_->descriptor = descriptor;
    // The stream keeps a pointer to the Written, which is on the heap so that moving the
    // OutputFile leaves it valid. When this returns null, the descriptor is still create's to
    // close.
    stream_ = fopencookie(written_.get(), "wb", {nullptr, &Written::write, nullptr, &Written::close});
}

Error OutputFile::write_failure(int error_number) const
{
    // The first failed write gives the real cause; the caller's number may come from a later call,
    // or be 0.
    const int first = written_ && written_->first_error != 0 ? written_->first_error : error_number;
    return Error("writing " + target_ + " failed: " + reason(first));
}

// What exists is compared by device and inode, so hard links and differing paths match. Where
// neither exists yet, the folder and final name decide: out.gif and ./out.gif are the same.
bool OutputPlace::same_file(const OutputPlace& other) const
{
    if (exists() != other.exists()) return false;
    if (exists()) return device == other.device && inode == other.inode;
    return folder_device == other.folder_device && folder_inode == other.folder_inode && name == other.name;
}

bool OutputPlace::is_open_as(int descriptor) const
{
    struct stat status {};
    return exists() && fstat(descriptor, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// Creates nothing. stat follows links, so a dangling one reports ENOENT like a new name and goes
// on to follow_links. A FIFO or device returns early, without folder or name, since it is opened
// by the name given.
ErrorOr<OutputPlace> locate_output(const std::string& target)
{
    OutputPlace place;
    place.given = target;
    if (target.empty()) return Error("an output needs a file name");
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        place.device = status.st_dev;
        place.inode = status.st_ino;
        if (S_ISDIR(status.st_mode)) return Error("cannot write " + target + ": it is a folder");
        if (S_ISBLK(status.st_mode)) return Error("cannot write " + target + ": it is a block device");
        if (S_ISSOCK(status.st_mode)) return Error("cannot write " + target + ": it is a socket");
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            place.kind = S_ISFIFO(status.st_mode) ? OutputPlace::Kind::fifo : OutputPlace::Kind::device;
            return place;
        }
        if (!S_ISREG(status.st_mode)) return Error("cannot write " + target + ": it is not a regular file");
        place.kind = OutputPlace::Kind::regular_file;
    } else if (errno != ENOENT) {
        return describe(target, "cannot create");
    }
    const ErrorOr<std::string> path = follow_links(target);
    if (path.is_error()) return path.error();
    place.name = name_of(path.value());
    if (place.name.empty() || place.name == "." || place.name == "..")
        return Error("cannot write " + target + ": it names a folder");
    place.folder = folder_of(path.value());
    if (stat(place.folder.c_str(), &status) != 0) return describe(target, "cannot create");
    place.folder_device = status.st_dev;
    place.folder_inode = status.st_ino;
    return place;
}

ErrorOr<OutputFile> OutputFile::create(const std::string& target)
{
    const ErrorOr<OutputPlace> place = locate_output(target);
    if (place.is_error()) return place.error();
    return create(place.value());
}

ErrorOr<OutputFile> OutputFile::create(const OutputPlace& place)
{
    if (place.written_through()) {
        // Waits, for a FIFO, until something reads it; a signal ends the wait.
        const int descriptor = open(place.given.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) return describe(place.given, "cannot open");
        // The name may lead elsewhere by now, so the check is made on the open descriptor, the
        // very thing that will be written.
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
            close(descriptor);
            return Error("cannot write " + place.given + ": it changed while being opened");
        }
        OutputFile file(place.given, descriptor);
        if (file.stream_ == nullptr) {
            const Error error = describe(place.given, "cannot open");
            close(descriptor);
            return error;
        }
        return file;
    }

    // Later steps name the files relative to this descriptor, so they stay in one folder even if
    // its path comes to mean another; the check below makes sure it is the folder that was
    // located.
    const int folder = open(place.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return describe(place.given, "cannot create");
    struct stat status {};
    if (fstat(folder, &status) != 0 || status.st_dev != place.folder_device || status.st_ino != place.folder_inode) {
        close(folder);
        return Error("cannot write " + place.given + ": its folder changed while being opened");
    }
    // Gives -1 where there is no limit or it cannot be told.
    long name_max = fpathconf(folder, _PC_NAME_MAX);
    if (name_max <= 0) name_max = NAME_MAX;
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = temporary_name(place.name, name_max);
        // O_EXCL refuses a name already taken, and another is drawn, up to 100 times; any other
        // error ends the loop. The file is its owner's alone until commit sets the final
        // permissions.
        descriptor = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        // Described before the close, which may change errno.
        const Error error = describe(place.given, "cannot create");
        close(folder);
        return error;
    }
    const int listed = list_temporary(folder, temporary.c_str());
    OutputFile file(place.given, descriptor);
    if (file.stream_ == nullptr) {
        const Error error = describe(place.given, "cannot create");
        close(descriptor);
        unlinkat(folder, temporary.c_str(), 0);
        unlist_temporary(listed);
        close(folder);
        return error;
    }
    // From here discard undoes all this; the failure above had to do so by hand.
    file.folder_ = folder;
    file.name_ = place.name;
    file.temporary_ = std::move(temporary);
    file.listed_ = listed;
    return file;
}

// temporary_ is exchanged, not just moved, because a moved-from string may keep its text, and the
// other's destructor would then unlink the file now owned here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      written_(std::move(other.written_)),
      stream_(std::exchange(other.stream_, nullptr)),
      folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})),
      listed_(std::exchange(other.listed_, -1))
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        // Has to come before written_ is replaced, as closing the old stream still uses it.
        discard();
        target_ = std::move(other.target_);
        written_ = std::move(other.written_);
        stream_ = std::exchange(other.stream_, nullptr);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        temporary_ = std::exchange(other.temporary_, {});
        listed_ = std::exchange(other.listed_, -1);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

// Flushes, sets permissions, syncs, closes and only then renames, so a failure before the rename
// leaves the old target as it was. A FIFO or device, having no folder_, is just flushed and
// closed.
ErrorOr<void> OutputFile::commit()
{
    if (stream_ == nullptr) return Error("writing " + target_ + " failed: it was already closed");
    // An error flag set earlier leaves no number of its own; 0 keeps a stale errno from being
    // reported as the reason.
    errno = 0;
    bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (written && folder_ >= 0) {
        // The old file's permissions and owner, where we may give them.
        const int descriptor = written_->descriptor;
        struct stat old {};
        if (fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
            // Not ours to give, the owner stays us, and the group too unless we are in it.
            if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0)
                errno = 0;
            // Without set-user-ID and set-group-ID, which writing to the old file would have cleared.
            fchmod(descriptor, old.st_mode & 0777);
        } else {
            fchmod(descriptor, permissions_for_new_files());
        }
        // On the disk before it takes the target's name, so that a crash leaves the old file or the whole new one.
        written = fsync(descriptor) == 0;
    }
    // Saved now, since fclose may change errno; the earlier failure is the one reported.
    int failure = written ? 0 : errno;
    // fclose ends the stream even when it fails, so stream_ is cleared at once and discard cannot
    // close it again.
    const bool closed = std::fclose(std::exchange(stream_, nullptr)) == 0;
    if (!closed && failure == 0) failure = errno;
    if (!written || !closed) {
        const Error error = write_failure(failure);
        discard();
        return error;
    }
    if (folder_ >= 0) {
        if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
            const Error error = describe(target_, "cannot rename the finished file to");
            discard();
            return error;
        }
        // The name is the target's now; left set, discard would try to unlink it.
        temporary_.clear();
        forget_temporary();
    }
    return {};
}

// Each field is reset as it is used, so a second call, or one after commit, does nothing. Closing
// still flushes the buffer: into a file about to be unlinked, or out to a FIFO or device, from
// which nothing can be taken back.
void OutputFile::discard()
{
    if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
    if (!temporary_.empty()) unlinkat(folder_, std::exchange(temporary_, {}).c_str(), 0);
    forget_temporary();
}

void OutputFile::forget_temporary()
{
    // The entry was made with this folder's descriptor, so it leaves the list before the
    // descriptor is closed.
    unlist_temporary(std::exchange(listed_, -1));
    if (folder_ >= 0) close(std::exchange(folder_, -1));
}

}  // namespace frontends
