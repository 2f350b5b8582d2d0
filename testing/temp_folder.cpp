/*
 * Makes a uniquely named folder with mkdtemp and deletes the whole tree on destruction, with
 * filesystem errors taken as codes instead of exceptions.
 */
#include "testing/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

TempFolder::TempFolder(const std::string& prefix) {
    std::error_code ignored;
    std::string pattern = std::filesystem::temp_directory_path(ignored).string();
    if (pattern.empty()) pattern = "/tmp";
    pattern += "/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name into pattern, so it is copied only afterwards; on failure
    // path_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
