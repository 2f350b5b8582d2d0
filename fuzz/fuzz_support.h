// Shared pieces of the fuzz targets: a definition file of the fuzzer's
// bytes, and a check that stops the run on the first broken property.

#ifndef KOB_FUZZ_FUZZ_SUPPORT_H_
#define KOB_FUZZ_FUZZ_SUPPORT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

// Stops the run with a message when a property does not hold, so that the
// fuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                     \
    do {                                                                          \
        if (!(condition)) fuzz_fail(#condition, __FILE__, __LINE__);             \
    } while (0)

[[noreturn]] void fuzz_fail(const char* condition, const char* file, int line);

// Writes bytes to this process's definition file and points definition_path
// (kDefinitionPathSize bytes) at it.
void fuzz_write_definition(const uint8_t* data, size_t size, char* definition_path);

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
class FuzzBytes {
  public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    // The next n bytes (fewer at the end) as a string.
    std::string take(size_t n);
    bool empty() const { return at_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

#endif  // KOB_FUZZ_FUZZ_SUPPORT_H_
