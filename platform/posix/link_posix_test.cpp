/*
 * Drives the link through real socket pairs and checks both directions: the request bytes that
 * KOB's host calls send and what a reply does to registers, file lists and the process. A typical
 * test queues a reply, makes a host call and only then reads the request, which the socket has
 * kept. The calls share HostRegs, the far table and the INT 21h vector, so the fixture resets them
 * around each test. Cases that must end KOB run as death tests in a child process, since the link
 * exits there. The last two tests attach without the fixture.
 */
#include "platform/posix/link_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/posix/far_posix.h"
#include "host/host_calls.h"
#include "protocol/link_wire.h"
#include "platform/platform.h"
#include "testing/far_table.h"
#include "testing/platform_hooks.h"

namespace {

// A socket pair with KOB's end attached to the link; the test plays the host
// at the other end. Replies are queued before the call, so no second thread
// is needed: the socket holds them until KOB reads.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        far_forget_all();
        HostRegs = DosRegs{};
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0);
        ASSERT_EQ(link_attach(fds_[0]), 0);
    }
    // The vector is reset before the descriptors close, so no later call reaches a link whose
    // socket is gone. A test that has closed the host end itself leaves -1 there.
    void TearDown() override {
        platform_set_int21(nullptr);
        close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }

    // Starts over with a new socket pair, for one case of a table.
    void fresh_link() {
        TearDown();
        SetUp();
    }

    // Header and payload go out in one send because a SOCK_SEQPACKET socket keeps message
    // boundaries: one send is one reply. extra_length makes the header lie about the size: with an
    // empty payload and 3, PayloadBytes says 3 while nothing follows the header.
    void reply(DosRegs regs, const std::string& payload = "", uint16_t version = kLinkWireVersion,
               uint16_t kind = kLinkReply, int extra_length = 0) {
        LinkHeader header = {};
        header.Version = version;
        header.Kind = kind;
        header.PayloadBytes = static_cast<uint32_t>(payload.size() + extra_length);
        header.Regs = regs;
        std::string message(reinterpret_cast<const char*>(&header), sizeof header);
        message += payload;
        ASSERT_EQ(send(fds_[1], message.data(), message.size(), 0), ssize_t(message.size()));
    }
    void send_raw(const std::string& bytes) {
        ASSERT_EQ(send(fds_[1], bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }

    // The next request KOB sent: its header, and its payload in *payload.
    LinkHeader request(std::string* payload) {
        std::vector<char> buf(kLinkMaxMessage);
        ssize_t n = recv(fds_[1], buf.data(), buf.size(), 0);
        LinkHeader header = {};
        // The cast keeps the comparison signed. Without it a recv result of -1 would turn into a
        // huge unsigned number and pass as a full message. A short message gives a zeroed header
        // and leaves *payload as it was.
        if (n < ssize_t(sizeof header)) return header;
        memcpy(&header, buf.data(), sizeof header);
        payload->assign(buf.data() + sizeof header, n - sizeof header);
        return header;
    }

    int fds_[2] = {-1, -1};
};

TEST_F(LinkTest, MessageCarriesItsTextAndGetsTheRegistersBack) {
    DosRegs answer = {};
    answer.AX = 0x1234;
    answer.SI = 7;
    reply(answer);
    host_message("hello", 3);
    std::string payload;
    LinkHeader sent = request(&payload);
    EXPECT_EQ(sent.Version, kLinkWireVersion);
    EXPECT_EQ(sent.Kind, kLinkRequest);
    EXPECT_EQ(sent.Regs.AX, kHostFunction);
    // The service number travels in BH and the group in BL.
    EXPECT_EQ(sent.Regs.BX, (kHostMessageService << 8) | kHostServiceGroup);
    EXPECT_EQ(sent.Regs.CX, 3);
    EXPECT_EQ(payload, "hello");
    // Five bytes: the text goes without its terminating NUL, and the header's length marks its
    // end.
    EXPECT_EQ(sent.PayloadBytes, 5u);
    EXPECT_EQ(HostRegs.AX, 0x1234);
    EXPECT_EQ(HostRegs.SI, 7);
}

TEST_F(LinkTest, MenuRecordTravelsToTheEndOfItsLastString) {
    // Width, count 2, three strings, then bytes that are not the record's.
    const uint8_t record[] = {9, 2, 'T', 0, 'a', 'b', 0, 'c', 0, 'X', 'Y', 0};
    DosRegs answer = {};
    // 0xFFFF read as a signed 16-bit number is the -1 expected from host_menu, and BX comes back
    // as the cursor.
    answer.CX = 0xFFFF;
    answer.BX = 4;
    reply(answer);
    int16_t cursor = 2;
    EXPECT_EQ(host_menu(record, &cursor), -1);
    EXPECT_EQ(cursor, 4);
    std::string payload;
    request(&payload);
    // The record ends after 9 bytes: 2 for width and count, 2 for "T", 3 for "ab" and 2 for "c",
    // NULs included. A count of 2 goes with three strings, so stopping after two would lose "c".
    EXPECT_EQ(payload, std::string(reinterpret_cast<const char*>(record), 9));
}

TEST_F(LinkTest, DriveCallsTravelWithoutPayload) {
    DosRegs answer = {};
    answer.AX = 0x1902;
    reply(answer);
    DosRegs regs = {};
    // AH = 19h asks DOS for the current drive; the 2 that comes back in AL stands for C:.
    regs.AX = 0x1900;
    regs.ES = 5;  // no pointer is passed, whatever ES holds
    platform_int21(&regs);
    EXPECT_EQ(regs.AX, 0x1902);
    // Starts as something other than empty, so the check below shows that a request was really
    // read.
    std::string payload = "?";
    EXPECT_EQ(request(&payload).PayloadBytes, 0u);
    EXPECT_EQ(payload, "");
}

TEST_F(LinkTest, FileListNamesStayReadableAsFarPointers) {
    DosRegs answer = {};
    answer.CX = 2;
    answer.ES = 0x7777;  // where the list lives is the link's business
    answer.BX = 0x8888;
    // The length is given because a string built from the bare literal would stop at the first
    // NUL. The names take 7 and 11 bytes with their NULs, 18 together.
    reply(answer, std::string("C:\\A.C\0C:\\SUB\\B.C\0", 18));
    uint16_t count = 0;
    FarPtr list = host_file_list("C:\\*.C", 1, &count);
    ASSERT_EQ(count, 2);
    std::vector<std::string> names;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t offset, segment;
        // Each list entry is 4 bytes, the offset word first and the segment word after it: entry 1
        // is read at +4 and +6.
        ASSERT_EQ(platform_far_read_word(FarPtr{list.Segment, uint16_t(list.Offset + 4 * i)}, &offset), 0);
        ASSERT_EQ(platform_far_read_word(FarPtr{list.Segment, uint16_t(list.Offset + 4 * i + 2)}, &segment), 0);
        char name[64];
        ASSERT_GE(platform_far_copy_text(name, sizeof name, FarPtr{segment, offset}), 0);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\A.C", "C:\\SUB\\B.C"}));
    std::string payload;
    request(&payload);
    EXPECT_EQ(payload, "C:\\*.C");
}

// KOB looks for the reply without waiting for a short while, then sleeps in
// the receive: a reply already there, one that comes during the look and one
// that comes long after it all arrive whole.
TEST_F(LinkTest, ReplyArrivesWhenEverTheHostSendsIt) {
    for (int delay_us : {0, 20, 30000}) {
        fresh_link();
        DosRegs answer = {};
        answer.AX = 0x1905;
        std::thread host([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
            reply(answer);
        });
        DosRegs regs = {};
        regs.AX = 0x1900;
        platform_int21(&regs);
        // The thread uses answer and the socket by reference, so it must finish before this round
        // ends and the next fresh_link closes the descriptors.
        host.join();
        EXPECT_EQ(regs.AX, 0x1905) << delay_us;
    }
}

TEST_F(LinkTest, LinkThatClosesWhileKobSleepsEndsTheRun) {
    // A link of the death test's own: the test's process keeps its copy of
    // the fixture's host end open.
    auto call_then_close = [this] {
        fresh_link();
        std::thread host([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            close(fds_[1]);
        });
        // The run is expected to end inside this call. Getting as far as the join would mean that
        // the link survived the close, and the death test would fail.
        host_message("x", 0);
        host.join();
    };
    EXPECT_EXIT(call_then_close(), ::testing::ExitedWithCode(1), "link to kob-host closed");
}

TEST_F(LinkTest, EmptyFileListHasCountZero) {
    reply(DosRegs{});
    // Starts at 9 so that the zero has to come from the call.
    uint16_t count = 9;
    host_file_list("C:\\*.Z", 1, &count);
    EXPECT_EQ(count, 0);
}

// Every broken answer ends KOB with exit code 1 and a message naming why.
TEST_F(LinkTest, ClosedLinkEndsTheRunWithAMessage) {
    close(fds_[1]);
    // Keeps TearDown from closing the same number twice. The close comes before the death test
    // forks, so the child holds no copy of the host end either.
    fds_[1] = -1;
    EXPECT_EXIT(host_message("x", 0), ::testing::ExitedWithCode(1), "link to kob-host closed");
}

TEST_F(LinkTest, HostOfAnotherVersionIsRefused) {
    // The message below names version 7, which ties this test to a kLinkWireVersion of 1. Raising
    // the constant means changing that text too.
    reply(DosRegs{}, "", kLinkWireVersion + 6);
    EXPECT_EXIT(host_check(), ::testing::ExitedWithCode(1), "kob-host speaks link version 7");
}

TEST_F(LinkTest, HostThatRefusesTheRequestEndsTheRun) {
    reply(DosRegs{}, "", kLinkWireVersion, kLinkRefused);
    EXPECT_EXIT(host_check(), ::testing::ExitedWithCode(1), "link version");
}

TEST_F(LinkTest, MalformedRepliesEndTheRun) {
    struct Case {
        const char* name;
        std::string payload;
        uint16_t kind;
        int extra_length;
        const char* why;
    };
    const Case cases[] = {
        {"request as reply", "", kLinkRequest, 0, "not a reply"},
        {"length mismatch", "", kLinkReply, 3, "wrong length"},
        {"names for a message", "abc", kLinkReply, 0, "unexpected names"},
    };
    for (const Case& c : cases) {
        // Each case gets its own socket pair, so a reply or request left unread by one case can't
        // be taken for the next one's.
        fresh_link();
        reply(DosRegs{}, c.payload, kLinkWireVersion, c.kind, c.extra_length);
        EXPECT_EXIT(host_message("x", 0), ::testing::ExitedWithCode(1), c.why) << c.name;
    }
}

TEST_F(LinkTest, ShortReplyEndsTheRun) {
    send_raw("tiny");
    EXPECT_EXIT(host_check(), ::testing::ExitedWithCode(1), "shorter than its header");
}

TEST_F(LinkTest, FileListNotHoldingItsCountEndsTheRun) {
    // The first two cases hold two names against counts of 3 and 1. In the last, 16384 pointers of
    // 4 bytes take 65536 bytes, more than 16-bit offsets can reach even before the names are
    // stored.
    const struct {
        uint16_t count;
        std::string names;
        const char* why;
    } cases[] = {
        {3, std::string("A\0B\0", 4), "fewer names than its count"},
        {1, std::string("A\0B\0", 4), "more names than its count"},
        {0, std::string("A\0", 2), "more names than its count"},
        {1, std::string("AB", 2), "name without its NUL"},
        {16384, std::string("A\0", 2), "too large for the host area"},
    };
    for (const auto& c : cases) {
        fresh_link();
        DosRegs answer = {};
        answer.CX = c.count;
        reply(answer, c.names);
        uint16_t count;
        EXPECT_EXIT(host_file_list("*.*", 1, &count), ::testing::ExitedWithCode(1), c.why)
            << c.count;
    }
}

TEST(LinkAttach, RefusesWhatIsNotAConnectedPacketSocket) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    int stream[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
    // The right type of socket but without a peer, so the type alone must not be enough to attach.
    int lonely = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const struct {
        const char* name;
        int fd;
    } cases[] = {
        {"no descriptor", -1},
        {"pipe", pipe_fds[0]},
        {"stream socket", stream[0]},
        {"unconnected socket", lonely},
        {"closed descriptor", 999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link_attach(c.fd), 1) << c.name;
        DosRegs regs = {};
        regs.AX = kHostFunction;
        platform_int21(&regs);
        // AX still holds the function number, so nothing answered the call and the failed attach
        // left the vector alone.
        EXPECT_EQ(regs.AX, kHostFunction) << c.name;  // still no host
    }
    for (int fd : {pipe_fds[0], pipe_fds[1], stream[0], stream[1], lonely}) close(fd);
}

TEST(LinkAttach, ReadsTheDescriptorFromTheEnvironment) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    // The one good value comes last in the table, so each refusal is checked before this test has
    // attached a link. 99999999999 is there because it doesn't fit a 32-bit int.
    const std::string good = std::to_string(fds[0]);
    const struct {
        const char* value;
        int16_t expected;
    } cases[] = {
        {nullptr, 1}, {"", 1}, {"x", 1}, {"3a", 1}, {"-1", 1}, {"99999999999", 1}, {good.c_str(), 0},
    };
    for (const auto& c : cases) {
        if (c.value == nullptr) {
            unsetenv(kLinkEnvironment);
        } else {
            setenv(kLinkEnvironment, c.value, 1);
        }
        EXPECT_EQ(link_start_from_environment(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // The pair was made without SOCK_CLOEXEC, so the flag must come from attaching. It keeps the
    // link's descriptor from passing to a program started by exec.
    EXPECT_EQ(fcntl(fds[0], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    unsetenv(kLinkEnvironment);
    platform_set_int21(nullptr);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
