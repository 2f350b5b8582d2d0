#include "kob-host/run/parent_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFallbackParentFolder[] = "/tmp";
// The bits that let someone other than the owner change a folder.
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// Opens the folder at path when it is our user's own and nobody else may
// write to it; -1 otherwise.
int open_private_folder(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    if (st.st_uid == geteuid() && (st.st_mode & kOthersWrite) == 0) return fd;
    close(fd);
    return -1;
}

}  // namespace

int open_parent_folder(std::string* path) {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = getenv(name);
        if (folder == nullptr || folder[0] != '/' || strlen(folder) > kMaxParentFolder) continue;
        int fd = open_private_folder(folder);
        if (fd < 0) continue;
        *path = folder;
        return fd;
    }
    *path = kFallbackParentFolder;
    return open(kFallbackParentFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
