#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // registers left out are 0

#include "kob-host/link/host_service.h"

#include "gtest/gtest.h"
#include "kob-host/person/script.h"
#include "protocol/host_protocol.h"
#include "protocol/link_wire.h"

namespace {

// A service over a script person, a drive map of C: = / and no transcript.
class HostServiceTest : public ::testing::Test {
  protected:
    HostServiceTest() : person_(Script{}) {
        drives_.Folders[2] = std::string(1, '/');  // not = "/": GCC 12's -Wrestrict misfires on it
        drives_.Current = 2;
        drives_.Count = 3;
    }

    DosRegs call(DosRegs regs, std::string_view payload = "") {
        HostService service(setup_, &drives_, &person_, &transcript_);
        service.inject_faults(&person_);
        service.answer(&regs, payload, &names_);
        return regs;
    }

    HostSetup setup_;
    DriveMap drives_;
    ScriptPerson person_;
    Transcript transcript_;
    std::vector<std::string> names_;
};

TEST_F(HostServiceTest, InstallationCheckAnswersTheVersionUnlessAbsent) {
    DosRegs check = {.AX = kHostFunction, .BX = 0x0102, .CX = kHostMark};
    DosRegs answer = call(check);
    EXPECT_EQ(answer.AX, kHostMark);
    EXPECT_EQ(answer.BX, 0x2301);  // BL = 1, BH = 35
    setup_.Absent = true;
    answer = call(check);
    EXPECT_EQ(answer.AX, kHostFunction);
    EXPECT_EQ(answer.BX, 0x0102);
}

TEST_F(HostServiceTest, SelectDrivePastTheCountChangesNothing) {
    DosRegs answer = call(DosRegs{.AX = 0x0E00, .DX = 3});
    EXPECT_EQ(answer.AX, 0x0E03);
    EXPECT_EQ(drives_.Current, 2);
    call(DosRegs{.AX = 0x0E00, .DX = 0});
    EXPECT_EQ(drives_.Current, 0);
    EXPECT_EQ(call(DosRegs{.AX = 0x1900}).AX, 0x1900);
}

TEST_F(HostServiceTest, UnknownCallsComeBackUnchanged) {
    for (DosRegs regs : {DosRegs{.AX = 0x20CA, .BX = 0x0504, .CX = 1}, DosRegs{.AX = 0x4C00, .BX = 7}}) {
        DosRegs answer = call(regs);
        EXPECT_EQ(answer.AX, regs.AX);
        EXPECT_EQ(answer.BX, regs.BX);
        EXPECT_EQ(answer.CX, regs.CX);
    }
}

TEST_F(HostServiceTest, MenuWithoutAnswerLeavesWithTheGivenCursor) {
    const char record[] = "\x05\x01T\0ab";
    DosRegs answer = call(DosRegs{.AX = kHostFunction, .BX = 0x1504, .CX = 0x1203},
                          std::string_view(record, sizeof record));
    EXPECT_EQ(answer.CX, 0xFFFF);
    EXPECT_EQ(answer.BX, 3);
}

TEST_F(HostServiceTest, FileListKeepsWhatFitsTheHostArea) {
    // A name of n bytes takes n + 1 with its NUL and n + 5 with its pointer.
    const struct {
        int Count;         // names of Bytes bytes
        size_t Bytes;
        size_t LastBytes;  // the last name's bytes
        uint16_t Kept;
        const char* Notice;
    } cases[] = {
        // 1004 bytes a name: 65 fit, and the five cut are not dropped unseen.
        {70, 999, 999, 65,
         "kob-host: C:\\*.*: 5 names left out of the list (0 that DOS cannot hold, 5 past KOB's 64 KB host "
         "area)\n"},
        // 64 names of 1024 bytes fill the area to its last byte.
        {64, 1019, 1019, 64, ""},
        // One byte more, and the last name is cut.
        {64, 1019, 1020, 63,
         "kob-host: C:\\*.*: 1 names left out of the list (0 that DOS cannot hold, 1 past KOB's 64 KB host "
         "area)\n"},
    };
    for (const auto& c : cases) {
        Script script;
        std::string err;
        std::string names = "list";
        for (int i = 0; i < c.Count; ++i) names += " " + std::string(i + 1 < c.Count ? c.Bytes : c.LastBytes, 'N');
        ASSERT_TRUE(parse_script(names, "s", &script, &err));
        person_ = ScriptPerson(std::move(script));
        ::testing::internal::CaptureStderr();
        DosRegs answer = call(DosRegs{.AX = kHostFunction, .BX = 0x2104, .CX = 1}, "C:\\*.*");
        EXPECT_EQ(answer.CX, c.Kept) << c.Count << " x " << c.Bytes;
        EXPECT_EQ(names_.size(), answer.CX) << c.Count << " x " << c.Bytes;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Notice) << c.Count << " x " << c.Bytes;
    }
}

// A person who only keeps what they are shown.
class ShownPerson : public Person {
  public:
    MenuReply menu(const MenuShown&) override { return {kMenuLeft, 1}; }
    int16_t open(std::string_view, const std::string&, uint8_t, int16_t fallback) override { return fallback; }
    std::optional<std::vector<std::string>> list() override { return std::nullopt; }
    void message(const std::string& text) override { Shown.push_back(text); }
    void notice(const std::string& text) override { Shown.push_back(text); }
    void signal(uint8_t) override {}
    std::vector<std::string> Shown;
};

TEST(HostServiceMessages, NameThePersonsDefinitionFileWhereKobNamesItsOwnCopy) {
    DriveMap drives;
    drives.Folders[2] = std::string(1, '/');
    drives.Count = 3;
    ShownPerson person;
    Transcript transcript;
    HostService service(HostSetup{}, &drives, &person, &transcript);
    service.name_definition("/run/kob-1-abc/kob.def", "~/notes/kob.def");
    std::vector<std::string> names;
    // "The definition file cannot be read (...)", as KOB says it when the
    // person's file was deleted during the run.
    const std::string text = "\x92\xE8\x8B\x60(/run/kob-1-abc/kob.def)";
    DosRegs regs = {.AX = kHostFunction, .BX = 0x1004};
    service.answer(&regs, text, &names);
    regs = {.AX = kHostFunction, .BX = 0x1004};
    service.answer(&regs, "C:\\A.TXT", &names);
    EXPECT_EQ(person.Shown, (std::vector<std::string>{"\x92\xE8\x8B\x60(~/notes/kob.def)", "C:\\A.TXT"}));
}

}  // namespace
