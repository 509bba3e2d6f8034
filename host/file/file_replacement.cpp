#include "host/file/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "host/file/file_attributes.h"
#include "host/file/retried_calls.h"
#include "host/file/whole_file_reading.h"

struct OpenFolder {
    int fd = -1;
    std::string path;    // where it was when opened, as the kernel names it
    std::string opened;  // the path it was opened by, for messages
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
};

namespace {

// A step of putting a file back is tried this often before it counts as
// failed: a rollback that gives up leaves the user's file changed.
constexpr int kRestoreTries = 3;
// A random name found taken is drawn again this often.
constexpr int kNameTries = 8;
constexpr int kOpenFlags = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

std::string kindOf(mode_t mode)
{
    return S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
}

std::string reason() { return std::strerror(errno); }

// Where the folder open as `fd` is now, as the kernel names it; empty when
// it cannot tell.
std::string pathOfFolder(int fd)
{
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path) || path[0] != '/') {
        return "";
    }
    return std::string(path, static_cast<std::size_t>(length));
}

// How messages name a file of `file`'s folder: as asked while the folder is
// where it was, else where it is now (a folder renamed since).
std::string shownIn(const CheckedFile& file, const std::string& name)
{
    const std::string now = pathOfFolder(file.folder->fd);
    if (now.empty() || now == file.folder->path) {
        return name == file.name ? file.path : file.folder->opened + "/" + name;
    }
    return now + "/" + name;
}

std::string shown(const CheckedFile& file) { return shownIn(file, file.name); }

bool refuse(std::string* error, const std::string& path, const std::string& why)
{
    *error = "cannot write " + path + ": " + why;
    return false;
}

int openIn(const CheckedFile& file, const std::string& name, int flags, mode_t mode = 0)
{
    return retriedCall([&] { return openat(file.folder->fd, name.c_str(), flags | kOpenFlags, mode); });
}

void closeKeepingErrno(int fd)
{
    const int problem = errno;
    close(fd);
    errno = problem;
}

void removeIn(const CheckedFile& file, const std::string& name)
{
    const int problem = errno;
    retriedCall([&] { return unlinkat(file.folder->fd, name.c_str(), 0); });
    errno = problem;
}

bool removedIn(const CheckedFile& file, const std::string& name)
{
    return retriedCall([&] { return unlinkat(file.folder->fd, name.c_str(), 0); }) == 0 || errno == ENOENT;
}

bool isFile(int fd, dev_t device, ino_t inode)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

// What is under `name` in `file`'s folder now, links not followed.
bool statIn(const CheckedFile& file, const std::string& name, struct stat* info)
{
    return fstatat(file.folder->fd, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Every byte of `bytes`, flushed to the disk, or false with errno. A file
// system that cannot sync (EINVAL) holds it as well as it can.
bool writeSynced(int fd, const std::string& bytes)
{
    int problem = 0;
    if (!writeWhole(fd, bytes.data(), bytes.size(), &problem)) {
        errno = problem;
        return false;
    }
    return retriedCall([&] { return fsync(fd); }) == 0 || errno == EINVAL;
}

bool readAll(int fd, std::string* bytes)
{
    return lseek(fd, 0, SEEK_SET) == 0 && readWholeFile(fd, bytes) == WholeFileRead::Done;
}

// A new file of the host's, `kind` ("new", "kept"), beside `file`, made
// exclusively under a random name; -1 with errno when none can be made.
int makeHostFile(const CheckedFile& file, const char* kind, mode_t mode, std::string* made)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        *made = hostFileName(kind, randomNameTag(), file.name);
        const int fd = openIn(file, *made, O_RDWR | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Keeps a copy of `bytes` (the old file's) beside `file`, in `kept`.
bool keepCopy(const CheckedFile& file, const std::string& bytes, mode_t mode, std::string* kept)
{
    const int fd = makeHostFile(file, "kept", 0600, kept);
    if (fd < 0) {
        return false;
    }
    const bool written = retriedCall([&] { return fchmod(fd, mode); }) == 0 && writeSynced(fd, bytes);
    closeKeepingErrno(fd);
    if (!written) {
        removeIn(file, *kept);
    }
    return written;
}

// Gives the old file, open as `old`, a second name: a hard link, so that it
// comes back as it was; a copy where the folder takes no link.
bool keepOriginal(const CheckedFile& file, int old, std::string* kept)
{
    const std::string self = "/proc/self/fd/" + std::to_string(old);
    for (int tries = 0; tries < kNameTries; ++tries) {
        *kept = hostFileName("kept", randomNameTag(), file.name);
        if (retriedCall([&] {
                return linkat(AT_FDCWD, self.c_str(), file.folder->fd, kept->c_str(), AT_SYMLINK_FOLLOW);
            }) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    struct stat info {};
    std::string bytes;
    return fstat(old, &info) == 0 && readAll(old, &bytes) && keepCopy(file, bytes, info.st_mode & 07777, kept);
}

enum class StandIn { Made, CannotKeep, Failed };

// A new file beside `file` holding `text`, with the owner, mode and
// attributes of the old file open as `old` (-1: none was there, the mode is
// the umask's). CannotKeep when the old file's owner or attributes cannot
// be given to it.
StandIn makeStandIn(const CheckedFile& file, int old, std::string* made, struct stat* identity)
{
    const int fd = makeHostFile(file, "new", old >= 0 ? 0600 : 0666, made);
    if (fd < 0) {
        return StandIn::Failed;
    }
    if (old >= 0 && !copyFileAttributes(old, fd)) {
        const bool refused = errno == EPERM || errno == EACCES || errno == ENOTSUP || errno == EOPNOTSUPP;
        closeKeepingErrno(fd);
        removeIn(file, *made);
        return refused ? StandIn::CannotKeep : StandIn::Failed;
    }
    const bool written = writeSynced(fd, file.text) && fstat(fd, identity) == 0;
    closeKeepingErrno(fd);
    if (!written) {
        removeIn(file, *made);
        return StandIn::Failed;
    }
    return StandIn::Made;
}

// `bytes` over the file open as `fd`, which is the one expected.
bool writeOver(int fd, const std::string& bytes)
{
    return retriedCall([&] { return ftruncate(fd, 0); }) == 0 && writeSynced(fd, bytes);
}

// Opens the file `name` of `file`'s folder for writing only while it is
// the file `device`/`inode`; -1 otherwise (errno EXDEV when it is another).
int openSame(const CheckedFile& file, const std::string& name, dev_t device, ino_t inode)
{
    const int fd = openIn(file, name, O_WRONLY | O_NONBLOCK);
    if (fd >= 0 && !isFile(fd, device, inode)) {
        close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

std::string changedSince(int problem)
{
    return problem == ELOOP   ? "it became a symbolic link after it was checked; not writing through it"
           : problem == EXDEV ? "another file took its name after it was checked; not writing over it"
                              : std::strerror(problem);
}

// Writes over the old file itself, open as `old`, a copy of it kept first:
// its other names, its owner and its attributes stay as they were.
bool replaceInPlace(const CheckedFile& file, int old, ReplacedFile* done, std::string* error)
{
    struct stat info {};
    std::string bytes;
    if (fstat(old, &info) != 0 || !readAll(old, &bytes) || !keepCopy(file, bytes, info.st_mode & 07777, &done->kept)) {
        return refuse(error, file.path, reason());
    }
    const int fd = openSame(file, file.name, file.device, file.inode);
    if (fd < 0) {
        const int problem = errno;
        removeIn(file, done->kept);
        return refuse(error, file.path, changedSince(problem));
    }
    if (!writeOver(fd, file.text)) {
        refuse(error, file.path, reason());
        writeOver(fd, bytes);  // the old bytes back, as far as the disk allows
        close(fd);
        removeIn(file, done->kept);
        return false;
    }
    close(fd);
    done->inPlace = true;
    done->device = file.device;
    done->inode = file.inode;
    return true;
}

// Replaces the old file, open as `old`, by a new one taking its name.
bool replaceByRename(const CheckedFile& file, int old, ReplacedFile* done, std::string* error)
{
    std::string made;
    struct stat identity {};
    const StandIn standIn = makeStandIn(file, old, &made, &identity);
    if (standIn == StandIn::CannotKeep) {
        return replaceInPlace(file, old, done, error);
    }
    if (standIn == StandIn::Failed) {
        return refuse(error, file.path, reason());
    }
    if (!keepOriginal(file, old, &done->kept)) {
        refuse(error, file.path, reason());
        removeIn(file, made);
        return false;
    }
    if (retriedCall([&] { return renameat(file.folder->fd, made.c_str(), file.folder->fd, file.name.c_str()); }) != 0) {
        refuse(error, file.path, reason());
        removeIn(file, made);
        if (!removedIn(file, done->kept)) {
            *error += "; cannot remove " + shownIn(file, done->kept) + ", a second name of it: " + reason();
        }
        return false;
    }
    done->device = identity.st_dev;
    done->inode = identity.st_ino;
    return true;
}

// Gives the new file `made` the name `file.name`, where no file may be.
bool nameWhereNone(const CheckedFile& file, const std::string& made)
{
    const int folder = file.folder->fd;
    if (retriedCall([&] { return renameat2(folder, made.c_str(), folder, file.name.c_str(), RENAME_NOREPLACE); }) ==
        0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the exclusive rename: a link fails as well on a name taken.
    if (retriedCall([&] { return linkat(folder, made.c_str(), folder, file.name.c_str(), 0); }) != 0) {
        return false;
    }
    removeIn(file, made);
    return true;
}

// Makes `file` where no file was.
bool makeNew(const CheckedFile& file, ReplacedFile* done, std::string* error)
{
    std::string made;
    struct stat identity {};
    if (makeStandIn(file, -1, &made, &identity) != StandIn::Made) {
        return refuse(error, file.path, reason());
    }
    if (!nameWhereNone(file, made)) {
        const int problem = errno;
        removeIn(file, made);
        return refuse(error, file.path,
                      problem == EEXIST ? "a file took that name after it was checked; not writing over it"
                                        : std::strerror(problem));
    }
    done->device = identity.st_dev;
    done->inode = identity.st_ino;
    return true;
}

// Replaces `file` alone, its old file kept in `done`. False with `error`;
// then nothing of it is changed (but a second name that could not be
// removed, which `error` names).
bool replaceOne(const CheckedFile& file, ReplacedFile* done, std::string* error)
{
    done->file = file;
    if (!file.existed) {
        return makeNew(file, done, error);
    }
    // The file checked, and only that one: a link or another file put in its
    // place since is not opened.
    const int old = openIn(file, file.name, O_RDONLY | O_NONBLOCK);
    if (old < 0 || !isFile(old, file.device, file.inode)) {
        const int problem = old < 0 ? errno : EXDEV;
        if (old >= 0) {
            close(old);
        }
        return refuse(error, file.path, changedSince(problem));
    }
    struct stat info {};
    const bool shared = fstat(old, &info) == 0 && info.st_nlink > 1;
    const bool replaced = shared ? replaceInPlace(file, old, done, error) : replaceByRename(file, old, done, error);
    close(old);
    return replaced;
}

// The file kept as `done.kept` copied over the file written, which must
// still be the one the host wrote.
bool copyBack(const ReplacedFile& done)
{
    const int kept = openIn(done.file, done.kept, O_RDONLY);
    std::string bytes;
    const bool read = kept >= 0 && readAll(kept, &bytes);
    if (kept >= 0) {
        closeKeepingErrno(kept);
    }
    const int fd = read ? openSame(done.file, done.file.name, done.device, done.inode) : -1;
    if (fd < 0) {
        return false;
    }
    const bool written = writeOver(fd, bytes);
    closeKeepingErrno(fd);
    return written && removedIn(done.file, done.kept);
}

// The second name gives the file its name back. When the two names are the
// same file (the rename then does nothing), the second is let go.
bool renameBack(const ReplacedFile& done)
{
    const int folder = done.file.folder->fd;
    if (retriedCall([&] { return renameat(folder, done.kept.c_str(), folder, done.file.name.c_str()); }) != 0) {
        return false;
    }
    struct stat kept {};
    struct stat now {};
    if (statIn(done.file, done.kept, &kept) && statIn(done.file, done.file.name, &now) && kept.st_dev == now.st_dev &&
        kept.st_ino == now.st_ino) {
        return removedIn(done.file, done.kept);
    }
    return true;
}

bool putBack(const ReplacedFile& done)
{
    for (int tries = 0; !done.inPlace && tries < kRestoreTries; ++tries) {
        if (renameBack(done)) {
            return true;
        }
    }
    for (int tries = 0; tries < kRestoreTries; ++tries) {
        if (copyBack(done)) {
            return true;
        }
    }
    return false;
}

// Removes a file made where none was, while it is still the one made.
bool removeMade(const ReplacedFile& done)
{
    struct stat now {};
    if (!statIn(done.file, done.file.name, &now)) {
        return errno == ENOENT;
    }
    if (now.st_dev != done.device || now.st_ino != done.inode) {
        errno = EXDEV;
        return false;
    }
    for (int tries = 0; tries < kRestoreTries; ++tries) {
        if (removedIn(done.file, done.file.name)) {
            return true;
        }
    }
    return false;
}

void append(std::string* list, const std::string& item) { *list += (list->empty() ? "" : "; ") + item; }

std::shared_ptr<const OpenFolder> openFolder(const std::string& path,
                                             std::map<std::string, std::shared_ptr<const OpenFolder>>* opened)
{
    const auto known = opened->find(path);
    if (known != opened->end()) {
        return known->second;
    }
    auto folder = std::make_shared<OpenFolder>();
    folder->fd = retriedCall([&] { return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (folder->fd < 0) {
        return nullptr;
    }
    folder->path = pathOfFolder(folder->fd);
    folder->opened = path;
    (*opened)[path] = folder;
    return folder;
}

const char kHostNames[] = "names beginning .modeler-host- are the host's own, for the files it keeps beside yours";

// Resolves `file` once: its folder opened, what is there found.
bool checkOne(const FileReplacement& file, std::map<std::string, std::shared_ptr<const OpenFolder>>* folders,
              CheckedFile* checked, std::string* error)
{
    const std::string target = linkTarget(file.path);
    if (isHostFileName(nameIn(file.path)) || isHostFileName(nameIn(target))) {
        return refuse(error, file.path, kHostNames);
    }
    checked->path = file.path;
    checked->text = file.text;
    checked->name = nameIn(target);
    checked->folder = openFolder(folderOf(target), folders);
    if (!checked->folder) {
        return refuse(error, file.path, reason());
    }
    struct stat info {};
    if (!statIn(*checked, checked->name, &info)) {
        if (errno == ENOENT && target != file.path) {
            return refuse(error, file.path,
                          "it is a symbolic link to " + target + ", where no file is; not writing through it");
        }
        return errno == ENOENT || refuse(error, file.path, reason());
    }
    if (S_ISLNK(info.st_mode)) {
        return refuse(error, file.path, std::strerror(ELOOP));
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(error, file.path, "it is " + kindOf(info.st_mode) + ", not a regular file");
    }
    if (faccessat(checked->folder->fd, checked->name.c_str(), W_OK, 0) != 0) {
        return refuse(error, file.path, reason());
    }
    checked->existed = true;
    checked->device = info.st_dev;
    checked->inode = info.st_ino;
    return true;
}

FileIdentity identityOf(const CheckedFile& file)
{
    FileIdentity id;
    id.exists = file.existed;
    id.device = file.device;
    id.inode = file.inode;
    struct stat folder {};
    if (fstat(file.folder->fd, &folder) == 0) {
        id.placed = true;
        id.folderDevice = folder.st_dev;
        id.folderInode = folder.st_ino;
        id.name = file.name;
    }
    return id;
}

// A file the caller keeps, or one written earlier in the same set.
bool checkNoClash(const CheckedReplacements& checked, const std::vector<FileReplacement>& files,
                  const std::string& writer, const std::vector<KeptFile>& kept, std::string* error)
{
    std::vector<FileIdentity> seen;
    for (const CheckedFile& file : checked.files) {
        const FileIdentity id = identityOf(file);
        for (const KeptFile& other : kept) {
            if (sameFile(id, fileIdentity(other.path))) {
                return refuse(error, file.path, "that is " + other.what + "; " + writer + " would overwrite it");
            }
        }
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (sameFile(id, seen[k])) {
                return refuse(error, file.path,
                              "it is the same file as " + files[k].path + ", which " + writer + " writes as well");
            }
        }
        seen.push_back(id);
    }
    return true;
}

std::vector<std::string> entriesOf(const OpenFolder& folder)
{
    std::vector<std::string> names;
    const int fd = openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        if (isHostFileName(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

// The second names a stopped run left beside the files, every one named:
// each may be the only copy of a file's old text.
bool checkNoneLeftBehind(const CheckedReplacements& checked, std::string* error)
{
    std::map<const OpenFolder*, std::vector<std::string>> entries;
    std::string found;
    for (const CheckedFile& file : checked.files) {
        auto listed = entries.find(file.folder.get());
        if (listed == entries.end()) {
            listed = entries.emplace(file.folder.get(), entriesOf(*file.folder)).first;
        }
        for (const std::string& entry : listed->second) {
            if (isHostFileNameFor(entry, "kept", file.name)) {
                append(&found, "cannot write " + file.path + ": " + shownIn(file, entry) +
                                   " is there already, the file as it was before a run that was stopped; "
                                   "put it back or remove it first");
            }
        }
    }
    if (!found.empty()) {
        *error = found;
    }
    return found.empty();
}

}  // namespace

std::string keptCopyName(const std::string& name, const std::string& tag) { return hostFileName("kept", tag, name); }

bool ReplacedFiles::restore(std::string* error)
{
    std::string failures;
    // Last written first, so a file written twice ends as it first was.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        if (!it->file.existed && !removeMade(*it)) {
            append(&failures,
                   "cannot remove " + shown(it->file) + " again: " +
                       (errno == EXDEV ? "it is no longer the file the host made; left as it is" : reason()));
        } else if (it->file.existed && !putBack(*it)) {
            append(&failures, "cannot put " + shown(it->file) + " back as it was (it is kept as " +
                                  shownIn(it->file, it->kept) + "): " + changedSince(errno));
        }
    }
    files_.clear();
    if (!failures.empty()) {
        *error = failures;
    }
    return failures.empty();
}

bool ReplacedFiles::discard(std::string* error)
{
    std::string failures;
    for (const ReplacedFile& done : files_) {
        if (done.file.existed && !removedIn(done.file, done.kept)) {
            append(&failures, "cannot remove " + shownIn(done.file, done.kept) + ", the old " + shown(done.file) +
                                  ": " + reason());
        }
    }
    files_.clear();
    if (!failures.empty()) {
        *error = failures;
    }
    return failures.empty();
}

std::vector<std::string> ReplacedFiles::keptPaths() const
{
    std::vector<std::string> paths;
    for (const ReplacedFile& done : files_) {
        if (done.file.existed) {
            paths.push_back(shownIn(done.file, done.kept));
        }
    }
    return paths;
}

bool checkReplacements(const std::vector<FileReplacement>& files, const std::string& writer,
                       const std::vector<KeptFile>& kept, CheckedReplacements* checked, std::string* error)
{
    std::map<std::string, std::shared_ptr<const OpenFolder>> folders;
    CheckedReplacements resolved;
    for (const FileReplacement& file : files) {
        CheckedFile one;
        if (!checkOne(file, &folders, &one, error)) {
            return false;
        }
        resolved.files.push_back(one);
    }
    if (!checkNoClash(resolved, files, writer, kept, error) || !checkNoneLeftBehind(resolved, error)) {
        return false;
    }
    *checked = resolved;
    return true;
}

bool replaceFiles(const CheckedReplacements& checked, ReplacedFiles* replaced, std::string* error)
{
    ReplacedFiles written;
    for (const CheckedFile& file : checked.files) {
        ReplacedFile done;
        if (!replaceOne(file, &done, error)) {
            std::string restoreError;
            if (!written.restore(&restoreError)) {
                *error += "; " + restoreError;
            }
            return false;
        }
        written.files_.push_back(done);
    }
    *replaced = written;
    return true;
}
