/*
 * Checks each host call at register level. The fixture puts a recording handler on INT 21h: what a
 * call sends lands in Received, and Answer is written back as the host's reply. A test therefore
 * sets Answer, makes the call, then compares Received and the returned values. The last test goes
 * through FakeHost instead, to see that a pointer leads to the right text.
 */
#include "host/host_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_host.h"

namespace {

// A bare handler that records the registers it received and answers with
// fixed ones, for checking every register of a call.
DosRegs Received;
// Not reset between tests, so a test that depends on the reply assigns DosRegs{} first.
DosRegs Answer;

void answer_fixed(DosRegs* regs) {
    // The copy has to come before the reply, which overwrites the same registers.
    Received = *regs;
    *regs = Answer;
}

class HostCallsTest : public ::testing::Test {
  protected:
    // host_ is already constructed here, so previous_ is the handler in place at that point;
    // TearDown puts it back before host_ is destroyed.
    void SetUp() override { previous_ = platform_set_int21(answer_fixed); }
    void TearDown() override { platform_set_int21(previous_); }
    FakeHost host_;  // resets HostRegs
    Int21Handler previous_ = nullptr;
};

TEST_F(HostCallsTest, CheckAnswersVersionOnlyForVM) {
    struct Case {
        uint16_t AX, BX;
        uint16_t Version;
    } cases[] = {
        {0x564D, 0x2301, 135},  // BL = 1, BH = 35
        {0x564D, 0x1E01, 130},
        {0x564D, 0xFFFF, 25755},  // unsigned bytes
        {0x4D56, 0x2301, 0},      // "MV": the letters swapped
        {0x20CA, 0x2301, 0},      // unanswered
        {0x0000, 0x2301, 0},
    };
    // The version is BL x 100 + BH: 0x2301 gives 1 x 100 + 35 = 135. With signed bytes 0xFFFF
    // would give -101 instead of 25755. An AX still at 0x20CA is the request itself coming back.
    for (const Case& c : cases) {
        Answer = DosRegs{};
        Answer.AX = c.AX;
        Answer.BX = c.BX;
        EXPECT_EQ(c.Version, host_check()) << std::hex << c.AX << " " << c.BX;
        EXPECT_EQ(0x20CA, Received.AX);
        EXPECT_EQ('V', Received.CX >> 8);
        EXPECT_EQ('M', Received.CX & 0xFF);
    }
}

TEST_F(HostCallsTest, EachCallSetsGroupFunctionAndArguments) {
    char text[] = "C:\\A.TXT";
    uint8_t record[] = {1, 0, 0};
    int16_t cursor = 0x0105;
    uint16_t count = 0;

    struct Case {
        const char* Name;
        void (*Call)(char*, uint8_t*, int16_t*, uint16_t*);
        uint16_t BX;
        bool PassesPointer;
        int CL;  // -1: CL is not set by the call
    } cases[] = {
        {"signal", [](char*, uint8_t*, int16_t*, uint16_t*) { host_signal(5); }, 0x0503, false, -1},
        {"command", [](char* t, uint8_t*, int16_t*, uint16_t*) { host_command(t); }, 0x0804, true,
         -1},
        {"message", [](char* t, uint8_t*, int16_t*, uint16_t*) { host_message(t, 0); }, 0x1004,
         true, -1},
        {"menu", [](char*, uint8_t* r, int16_t* c, uint16_t*) { host_menu(r, c); }, 0x1504, true,
         0x05},
        {"open", [](char* t, uint8_t*, int16_t*, uint16_t*) { host_open(t, 0x0302); }, 0x2004,
         true, 0x02},
        {"file_list", [](char* t, uint8_t*, int16_t*, uint16_t* n) { host_file_list(t, 1, n); },
         0x2104, true, 0x01},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the all-zero reply of the previous one was written back
        // into HostRegs.
        HostRegs.CX = 0xAB00;
        Answer = DosRegs{};
        c.Call(text, record, &cursor, &count);
        EXPECT_EQ(0x20CA, Received.AX) << c.Name;
        EXPECT_EQ(c.BX, Received.BX) << c.Name;
        if (c.PassesPointer) {
            EXPECT_NE(0, Received.ES) << c.Name;
        }
        if (c.CL >= 0) {
            EXPECT_EQ(c.CL, Received.CX & 0xFF) << c.Name;
            EXPECT_EQ(0xAB, Received.CX >> 8) << c.Name << ": CH is kept";
        }
        // host_menu stored the replied BX, 0, in cursor. The high byte 01 matters: it must not
        // reach CH.
        cursor = 0x0105;
    }
}

// Starting from 0xFFFF shows that both bytes of CX are written; setting CL alone would leave
// 0xFF00.
TEST_F(HostCallsTest, MessagePassesTheValueInCX) {
    HostRegs.CX = 0xFFFF;
    host_message("x", 0);
    EXPECT_EQ(0, Received.CX);
}

TEST_F(HostCallsTest, RegistersPersistBetweenCalls) {
    Answer = DosRegs{};
    Answer.SI = 0x1234;
    Answer.DI = 0x5678;
    Answer.CX = 0x9900;
    host_signal(5);
    // The first call leaves the reply in HostRegs; this one sends it out again, and Received holds
    // this second request.
    host_signal(6);
    EXPECT_EQ(0x1234, Received.SI);
    EXPECT_EQ(0x5678, Received.DI);
    EXPECT_EQ(0x9900, Received.CX);
}

TEST_F(HostCallsTest, ResultsComeFromTheirRegisters) {
    Answer = DosRegs{};
    Answer.CX = 0xFFFE;  // -2
    Answer.BX = 0x0007;
    uint8_t record[] = {1, 0, 0};
    int16_t cursor = 1;
    EXPECT_EQ(-2, host_menu(record, &cursor));
    EXPECT_EQ(7, cursor);

    // CX still holds 0xFFFE, so a result of 2 can only come from BX.
    Answer.BX = 2;
    EXPECT_EQ(2, host_open("C:\\A", 0));

    Answer.CX = 3;
    Answer.ES = 0x1111;
    Answer.BX = 0x2222;
    uint16_t count = 0;
    FarPtr list = host_file_list("C:\\*.*", 1, &count);
    EXPECT_EQ(3, count);
    EXPECT_EQ(0x1111, list.Segment);
    EXPECT_EQ(0x2222, list.Offset);
}

TEST(HostCallsWithFake, PointerReachesTheHostAsText) {
    FakeHost host;
    host_message("hello", 0);
    host_command("$M04F");
    ASSERT_EQ(2u, host.Calls.size());
    EXPECT_EQ("hello", host.Calls[0].Text);
    EXPECT_EQ("$M04F", host.Calls[1].Text);
}

}  // namespace
