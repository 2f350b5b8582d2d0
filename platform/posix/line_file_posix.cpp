// The POSIX side of the seam: buffered line input from the definition file.
//
// One pread() of a block, then records found in it with memchr and handed out
// in place; the lines a reader does not want are passed over by the search of
// platform/line_search.h. The records are those of fgets; see
// platform_file_next_record. The file closed last stays open, so that
// opening it again, as every showing of the menu does, costs one stat (see
// KeptFile).

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/line_search.h"
#include "platform/platform.h"
#include "platform/posix/file_names_posix.h"

namespace {

// Files open at once: the definition file is read by one reader at a time.
constexpr int kMaxFiles = 2;
// The block read from the file at a time.
constexpr size_t kBlockBytes = 64 * 1024;
// The longest record: a caller's limit is at most kPlatformRecordLimit, and a
// record holds at most one byte fewer than its limit.
constexpr size_t kRecordBytes = kPlatformRecordLimit - 1;
// The file system's form of a path: UTF-8 takes at most three bytes for each
// byte of CP932.
constexpr size_t kNativePathBytes = 3 * 1024;

struct LineFile {
    int Fd = -1;
    bool Eof = false;
    // The size the file had when it was opened (0 for a file that does not
    // say, as under /proc), and the bytes read of it so far: a read that
    // ends short at that size has met the end, and no read is spent on
    // finding it (the definition file is read again at every showing).
    off_t OpenedSize = 0;
    off_t Read = 0;
    bool Drained = false;
    size_t Start = 0;  // first unread byte of Block
    size_t End = 0;    // one past the last byte read into Block
    // The file's identity and its path as the file system takes it, for the
    // kept descriptor once the file is closed.
    dev_t Dev = 0;
    ino_t Ino = 0;
    char Path[kNativePathBytes];
    char Block[kBlockBytes];
    char Record[kRecordBytes];  // a record that runs past the end of Block
};

LineFile Files[kMaxFiles];

// The descriptor of the file closed last, left open with its path and
// identity. The definition file is opened again at every showing; while its
// path names the same file (same device and inode: a file kept open keeps
// its inode), a stat of the path stands in for the open, the fstat and the
// close, and the file's bytes are read again all the same. A file replaced
// under the path, by a rename or a new link, is opened anew.
struct KeptFile {
    int Fd = -1;
    dev_t Dev = 0;
    ino_t Ino = 0;
    char Path[kNativePathBytes];
};

KeptFile Kept;

LineFile* file_of(int16_t handle) {
    if (handle < 0 || handle >= kMaxFiles || Files[handle].Fd < 0) return nullptr;
    return &Files[handle];
}

// Reads the next block; returns false at the end of the file or on an error,
// which ends reading as the end of the file does.
bool refill(LineFile* f) {
    ssize_t got = 0;
    // At the offset read so far: a kept descriptor is read again from the
    // start with no seek.
    while (!f->Drained && (got = pread(f->Fd, f->Block, kBlockBytes, f->Read)) < 0 && errno == EINTR) {
    }
    f->Start = 0;
    f->End = got > 0 ? static_cast<size_t>(got) : 0;
    if (got <= 0) {
        f->Eof = true;
        return false;
    }
    f->Read += got;
    f->Drained = static_cast<size_t>(got) < kBlockBytes && f->OpenedSize > 0 && f->Read >= f->OpenedSize;
    return true;
}

// Reads a record that may run past the end of the block, into the file's
// record buffer: at most want bytes, up to and including an LF.
// Kept out of line, so that the common case stays small.
__attribute__((noinline)) const char* gather_record(LineFile* f, size_t want,
                                                   uint16_t* length) {
    size_t n = 0;
    while (f != nullptr && n < want) {
        if (f->Start == f->End && !refill(f)) break;
        const char* from = f->Block + f->Start;
        size_t take = f->End - f->Start;
        if (take > want - n) take = want - n;
        const char* lf = static_cast<const char*>(memchr(from, '\n', take));
        if (lf != nullptr) take = static_cast<size_t>(lf - from) + 1;
        memcpy(f->Record + n, from, take);
        n += take;
        f->Start += take;
        if (lf != nullptr) break;
    }
    *length = static_cast<uint16_t>(n);
    return f != nullptr ? f->Record : "";
}

// The kept descriptor, taken, when path still names the file it reads, with
// the file's state in *st; else -1, and the kept descriptor is closed.
int take_kept(const char* path, struct stat* st) {
    int fd = Kept.Fd;
    if (fd < 0) return -1;
    Kept.Fd = -1;
    if (strcmp(path, Kept.Path) == 0 && stat(path, st) == 0 && st->st_dev == Kept.Dev && st->st_ino == Kept.Ino) {
        return fd;
    }
    close(fd);
    return -1;
}

// Opens a regular file for reading into f: its descriptor, size and identity.
// Returns false for anything else: a folder would read as an empty file, and
// a FIFO or a device might never end (or, opened, wait for a writer).
// O_NONBLOCK keeps the open itself from waiting; it changes nothing for a
// regular file.
bool open_regular_file(const char* cp932_path, LineFile* f) {
    if (!posix_native_path(cp932_path, f->Path, sizeof f->Path)) return false;
    struct stat st;
    int fd = take_kept(f->Path, &st);
    if (fd < 0) {
        fd = open(f->Path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return false;
        }
    }
    f->Fd = fd;
    f->OpenedSize = st.st_size;
    f->Dev = st.st_dev;
    f->Ino = st.st_ino;
    return true;
}

// Keeps f's descriptor open in Kept, in place of the one kept before.
void keep(const LineFile* f) {
    if (Kept.Fd >= 0) close(Kept.Fd);
    Kept.Fd = f->Fd;
    Kept.Dev = f->Dev;
    Kept.Ino = f->Ino;
    memcpy(Kept.Path, f->Path, strlen(f->Path) + 1);
}

}  // namespace

int16_t platform_file_open(const char* path) {
    for (int16_t h = 0; h < kMaxFiles; ++h) {
        LineFile& f = Files[h];
        if (f.Fd >= 0) continue;
        if (!open_regular_file(path, &f)) return -1;
        f.Eof = false;
        f.Read = 0;
        f.Drained = false;
        f.Start = f.End = 0;
        return h;
    }
    return -1;
}

const char* platform_file_next_record(int16_t handle, uint16_t limit, uint16_t* length) {
    LineFile* f = file_of(handle);
    size_t want = limit > 0 ? limit - 1u : 0;
    // A limit past kPlatformRecordLimit is held to it, so that a record
    // always fits Record.
    if (want > kRecordBytes) want = kRecordBytes;
    // More bytes in the block than a record can have: the record lies whole
    // in the block, and is handed out in place.
    if (f != nullptr && f->End - f->Start > want) {
        const char* from = f->Block + f->Start;
        const char* lf = static_cast<const char*>(memchr(from, '\n', want));
        size_t n = lf != nullptr ? static_cast<size_t>(lf - from) + 1 : want;
        f->Start += n;
        *length = static_cast<uint16_t>(n);
        return from;
    }
    return gather_record(f, want, length);
}

void platform_file_skip_to_line(int16_t handle, const PlatformLineStarts* starts) {
    LineFile* f = file_of(handle);
    if (f == nullptr) return;
    // The reader stands at a line's start.
    bool line_start = true;
    while (f->Start < f->End || refill(f)) {
        const char* from = f->Block + f->Start;
        const char* end = f->Block + f->End;
        const char* found = line_search_find(from, end, line_start, starts);
        if (found != nullptr) {
            f->Start = static_cast<size_t>(found - f->Block);
            return;
        }
        line_start = end[-1] == '\n';
        f->Start = f->End;
    }
}

int16_t platform_file_eof(int16_t handle) {
    LineFile* f = file_of(handle);
    return f == nullptr || f->Eof;
}

void platform_file_close(int16_t handle) {
    LineFile* f = file_of(handle);
    if (f == nullptr) return;
    keep(f);
    f->Fd = -1;
}
