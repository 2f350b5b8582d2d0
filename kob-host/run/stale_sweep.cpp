#include "kob-host/run/stale_sweep.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kob-host/run/held_folder.h"

namespace {

// True when name has the shape of a run folder's: the prefix, a pid, and
// mkdtemp's letters.
bool is_run_folder_name(const char* name) {
    size_t prefix = strlen(kRunFolderPrefix);
    if (strncmp(name, kRunFolderPrefix, prefix) != 0) return false;
    const char* digits = name + prefix;
    const char* end = digits;
    while (isdigit(static_cast<unsigned char>(*end))) ++end;
    return end != digits && *end == '-' && strlen(end) == strlen(kRunFolderLetters);
}

// The names of the entries in the folder fd, without "." and "..".
std::vector<std::string> folder_entries(int fd) {
    std::vector<std::string> names;
    int listed = dup(fd);
    DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
    if (dir == nullptr) {
        if (listed >= 0) close(listed);
        return names;
    }
    rewinddir(dir);
    while (const struct dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// Removes the run folder name in parent when it is our user's and no run
// holds its lock.
void remove_if_stale(int parent, const char* name) {
    int fd = openat(parent, name, kRunFolderFlags);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        for (const std::string& entry : folder_entries(fd)) unlinkat(fd, entry.c_str(), 0);
        if (folder_still_there(parent, name, st)) unlinkat(parent, name, AT_REMOVEDIR);
    }
    close(fd);
}

}  // namespace

void remove_stale_folders(int parent) {
    for (const std::string& name : folder_entries(parent)) {
        if (is_run_folder_name(name.c_str())) remove_if_stale(parent, name.c_str());
    }
}
