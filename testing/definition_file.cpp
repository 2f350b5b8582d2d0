#include "testing/definition_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "testing/fake_host.h"

DefinitionFile::DefinitionFile(WorkBuffers* work) : dir_("kob_def") {
    path_ = dir_.path() + "/kob.def";
    if (work == nullptr) return;
    // An empty path opens nothing, so a path that does not fit fails loudly.
    if (path_.size() < sizeof work->DefinitionPath) {
        memcpy(work->DefinitionPath, path_.c_str(), path_.size() + 1);
    } else {
        work->DefinitionPath[0] = '\0';
    }
}

DefinitionFile::~DefinitionFile() = default;

void DefinitionFile::write(const std::string& bytes) {
    write_file(path_, bytes);
}

void DefinitionFile::remove() {
    unlink(path_.c_str());
}
