#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // registers left out are 0

#include "kob-host/link/link_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "kob-host/person/script.h"
#include "protocol/link_wire.h"

namespace {

// serve_link over a socket pair, with a thread playing the program at the
// other end; the service answers drive C: as the current one.
class LinkServerTest : public ::testing::Test {
  protected:
    LinkServerTest() : person_(Script{}) {
        drives_.Folders[2] = std::string(1, '/');
        drives_.Current = 2;
        drives_.Count = 3;
    }
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, link_), 0); }
    void TearDown() override {
        for (int fd : link_) {
            if (fd >= 0) close(fd);
        }
    }

    bool serve(int program_fd) {
        HostService service(HostSetup{}, &drives_, &person_, &transcript_);
        std::string fault;
        bool served = serve_link(link_[0], program_fd, &service, &fault);
        EXPECT_EQ(fault, "");
        return served;
    }

    // The program's side: a get-drive call, and the AX of its reply.
    uint16_t get_drive() {
        LinkHeader header = {.Version = kLinkWireVersion, .Kind = kLinkRequest};
        header.Regs.AX = 0x1900;
        EXPECT_EQ(send(link_[1], &header, sizeof header, 0), ssize_t(sizeof header));
        std::vector<char> reply(kLinkMaxMessage);
        if (recv(link_[1], reply.data(), reply.size(), 0) < ssize_t(sizeof header)) return 0;
        memcpy(&header, reply.data(), sizeof header);
        return header.Regs.AX;
    }

    DriveMap drives_;
    ScriptPerson person_;
    Transcript transcript_;
    int link_[2] = {-1, -1};
};

// kob-host looks for the next request without waiting for a short while,
// then sleeps in poll: a request sent at once, during the look and long
// after it is answered all the same.
TEST_F(LinkServerTest, RequestsAreAnsweredWhenEverTheyCome) {
    std::vector<uint16_t> answers;
    std::thread program([&] {
        for (int delay_us : {0, 20, 30000}) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
            answers.push_back(get_drive());
        }
        close(link_[1]);
        link_[1] = -1;
    });
    EXPECT_TRUE(serve(-1));
    program.join();
    EXPECT_EQ(answers, (std::vector<uint16_t>{0x1902, 0x1902, 0x1902}));
}

// A program that ends while a process it left holds the link open: serving
// ends when the program's descriptor says so, after the look as before it.
TEST_F(LinkServerTest, ProgramThatEndsWhileTheLinkStaysOpenEndsServing) {
    int ended[2];
    ASSERT_EQ(pipe(ended), 0);
    std::thread program([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        close(ended[1]);  // the pipe's reader sees the end, as a pidfd's does
    });
    EXPECT_TRUE(serve(ended[0]));
    program.join();
    close(ended[0]);
}

}  // namespace
