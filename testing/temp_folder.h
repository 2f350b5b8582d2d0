// A fresh temporary folder for a test: made under $TMPDIR (or /tmp) when the
// object is, and removed with everything in it when the object goes, so
// that a fixture holds one as a member and never cleans up by hand.

#ifndef KOB_TESTING_TEMP_FOLDER_H_
#define KOB_TESTING_TEMP_FOLDER_H_

#include <string>

class TempFolder {
  public:
    // Makes the folder, named prefix and six random characters. A folder
    // that cannot be made leaves path() empty, which the test then fails on.
    explicit TempFolder(const std::string& prefix = "kob");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

#endif  // KOB_TESTING_TEMP_FOLDER_H_
