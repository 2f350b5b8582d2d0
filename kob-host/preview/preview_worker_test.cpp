#include "kob-host/preview/preview_worker.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "gtest/gtest.h"
#include "testing/temp_folder.h"

namespace {

constexpr PlatformTime kMarch7 = {
    .Year = 1994, .Month = 3, .Day = 7, .Weekday = 1, .Hour = 9, .Minute = 5, .Second = 2};
constexpr PreviewLimits kLimits = {.Names = 20, .Lines = 5};
// The folder that must not stall the cursor.
constexpr int kManyFiles = 50000;
constexpr int kWaitMs = 20000;

// Drive C: holds memo.txt; D:\ is a folder of kManyFiles files, made once.
class PreviewWorkerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        many_ = new TempFolder("kob_many");
        for (int i = 0; i < kManyFiles; ++i) {
            std::string path = many_->path() + "/F" + std::to_string(i) + ".TXT";
            close(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
    }
    static void TearDownTestSuite() {
        delete many_;
        many_ = nullptr;
    }
    void SetUp() override {
        std::ofstream(root_ + "/memo.txt") << "memo\n";
        drives_.Folders[2] = root_;
        drives_.Folders[3] = many_->path();
        drives_.Current = 2;
        drives_.Count = 4;
    }
    // Waits until the worker says a preview is ready, and takes it.
    std::optional<EntryPreview> wait_take(PreviewWorker* worker) {
        struct pollfd fd = {.fd = worker->ready_fd(), .events = POLLIN, .revents = 0};
        if (poll(&fd, 1, kWaitMs) != 1) return std::nullopt;
        return worker->take();
    }
    void ask(PreviewWorker* worker, const char* dos) {
        worker->ask(drives_, PreviewRequest{.DosPath = dos}, kMarch7);
    }
    static TempFolder* many_;
    TempFolder temp_{"kob_worker"};
    std::string root_ = temp_.path();
    DriveMap drives_;
};

TempFolder* PreviewWorkerTest::many_ = nullptr;

// With no descriptor left for its wake-up, the worker does not start and
// says why (in English: no catalog is loaded here).
TEST_F(PreviewWorkerTest, SaysWhyItCannotStart) {
    int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit none_left = {.rlim_cur = static_cast<rlim_t>(lowest_free), .rlim_max = before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none_left), 0);
    PreviewWorker worker(kLimits);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    std::string err;
    EXPECT_FALSE(worker.started(&err));
    EXPECT_EQ(err, std::string("cannot start the preview: ") + strerror(EMFILE));
}

TEST_F(PreviewWorkerTest, AnswersTheRequestOnceItIsDone) {
    PreviewWorker worker(kLimits);
    std::string err;
    ASSERT_TRUE(worker.started(&err)) << err;
    ask(&worker, "C:\\MEMO.TXT");
    std::optional<EntryPreview> p = wait_take(&worker);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Kind, PreviewKind::File);
    EXPECT_EQ(p->File.Lines, std::vector<std::string>{"memo"});
    // Given once: nothing more waits.
    EXPECT_FALSE(worker.take().has_value());
    struct pollfd fd = {.fd = worker.ready_fd(), .events = POLLIN, .revents = 0};
    EXPECT_EQ(poll(&fd, 1, 0), 0);
}

// The cursor moves over a folder of 50,000 files to a file: asking returns
// at once, the folder's preview is never given, the file's is.
TEST_F(PreviewWorkerTest, ANewRequestSupersedesAFolderOfManyFiles) {
    PreviewWorker worker(kLimits);
    ask(&worker, "D:\\");
    EXPECT_FALSE(worker.take().has_value());
    ask(&worker, "C:\\MEMO.TXT");
    std::optional<EntryPreview> p = wait_take(&worker);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->DosPath, "C:\\MEMO.TXT");
    EXPECT_FALSE(worker.take().has_value());
}

TEST_F(PreviewWorkerTest, CountsAFolderOfManyFilesBesideTheKeys) {
    PreviewWorker worker(kLimits);
    ask(&worker, "D:\\");
    std::optional<EntryPreview> p = wait_take(&worker);
    ASSERT_TRUE(p.has_value());
    // KOB's 64 KB host area holds a few thousand of them; the rest are counted.
    EXPECT_EQ(p->List.Count + p->List.LeftOut, static_cast<uint32_t>(kManyFiles));
    EXPECT_GT(p->List.LeftOut, 0u);
    EXPECT_EQ(p->List.Paths.size(), kLimits.Names);
}

TEST_F(PreviewWorkerTest, HoldWaitsUntilIdleAndDropsTheRequest) {
    PreviewWorker worker(kLimits);
    ask(&worker, "D:\\*.TXT");
    worker.hold();
    EXPECT_FALSE(worker.take().has_value());
    struct pollfd fd = {.fd = worker.ready_fd(), .events = POLLIN, .revents = 0};
    EXPECT_EQ(poll(&fd, 1, 50), 0);
    // It works again once asked.
    ask(&worker, "C:\\MEMO.TXT");
    EXPECT_TRUE(wait_take(&worker).has_value());
}

}  // namespace
