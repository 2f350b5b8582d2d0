#include "testing/definition_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "base/run_state.h"
#include "testing/fake_host.h"

DefinitionFile::DefinitionFile() : dir_("kob_def") {
    path_ = dir_.path() + "/kob.def";
    // An empty path opens nothing, so a path that does not fit fails loudly.
    if (path_.size() < sizeof RunState.DefinitionPath) {
        memcpy(RunState.DefinitionPath, path_.c_str(), path_.size() + 1);
    } else {
        RunState.DefinitionPath[0] = '\0';
    }
}

DefinitionFile::~DefinitionFile() = default;

void DefinitionFile::write(const std::string& bytes) {
    write_file(path_, bytes);
}

void DefinitionFile::remove() {
    unlink(path_.c_str());
}
