// The POSIX side of the seam: buffered line input from the definition file.
//
// One read() of a block, then records found in it with memchr and handed out
// in place. The records are those of fgets; see platform_file_next_record.

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/file_names_posix.h"

namespace {

// Files open at once: the definition file is read by one reader at a time.
constexpr int kMaxFiles = 2;
// The block read from the file at a time.
constexpr size_t kBlockBytes = 64 * 1024;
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
    char Block[kBlockBytes];
    char Record[kBlockBytes];  // a record that runs past the end of Block
};

LineFile Files[kMaxFiles];

LineFile* file_of(int16_t handle) {
    if (handle < 0 || handle >= kMaxFiles || Files[handle].Fd < 0) return nullptr;
    return &Files[handle];
}

// Reads the next block; returns false at the end of the file or on an error,
// which ends reading as the end of the file does.
bool refill(LineFile* f) {
    ssize_t got = 0;
    while (!f->Drained && (got = read(f->Fd, f->Block, kBlockBytes)) < 0 && errno == EINTR) {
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

// Opens a regular file for reading and returns its descriptor, or -1 for
// anything else: a folder would read as an empty file, and a FIFO or a
// device might never end (or, opened, wait for a writer). O_NONBLOCK keeps
// the open itself from waiting; it changes nothing for a regular file.
int open_regular_file(const char* cp932_path, off_t* size) {
    char path[kNativePathBytes];
    if (!posix_native_path(cp932_path, path, sizeof path)) return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

}  // namespace

int16_t platform_file_open(const char* path) {
    for (int16_t h = 0; h < kMaxFiles; ++h) {
        LineFile& f = Files[h];
        if (f.Fd >= 0) continue;
        f.Fd = open_regular_file(path, &f.OpenedSize);
        if (f.Fd < 0) return -1;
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

void platform_file_skip_to_line(int16_t handle, char first) {
    LineFile* f = file_of(handle);
    if (f == nullptr) return;
    // The byte before the unread ones: the reader stands at a line's start.
    char before = '\n';
    while (f->Start < f->End || refill(f)) {
        const char* from = f->Block + f->Start;
        const char* end = f->Block + f->End;
        for (const char* p = from; (p = static_cast<const char*>(memchr(p, first, end - p))) != nullptr; ++p) {
            if ((p == from ? before : p[-1]) == '\n') {
                f->Start = static_cast<size_t>(p - f->Block);
                return;
            }
        }
        before = end[-1];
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
    close(f->Fd);
    f->Fd = -1;
}
