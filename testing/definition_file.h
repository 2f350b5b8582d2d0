// A definition file for tests, in a directory of its own.
//
// Each DefinitionFile makes a fresh temporary directory, points the work
// buffers' DefinitionPath (when it is given them) at "kob.def" inside it, and
// removes the directory when it goes. Tests write the file's bytes with
// write() and take it away with remove() to see what readers do when it is
// gone.

#ifndef KOB_TESTING_DEFINITION_FILE_H_
#define KOB_TESTING_DEFINITION_FILE_H_

#include <string>

#include "base/work_buffers.h"
#include "testing/temp_folder.h"

class DefinitionFile {
   public:
    explicit DefinitionFile(WorkBuffers* work = nullptr);
    ~DefinitionFile();
    DefinitionFile(const DefinitionFile&) = delete;
    DefinitionFile& operator=(const DefinitionFile&) = delete;

    // Replaces the file's contents with bytes, exactly as given.
    void write(const std::string& bytes);

    // Deletes the file; the directory stays until the object goes.
    void remove();

    // The file's path, as DefinitionPath holds it.
    const std::string& path() const { return path_; }

   private:
    TempFolder dir_;
    std::string path_;
};

#endif  // KOB_TESTING_DEFINITION_FILE_H_
