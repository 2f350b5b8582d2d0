// The transcript: one JSON line per host call, for tests to read.
//
// Each line is a flat JSON object whose fields come in the order they are
// added. KOB's texts are CP932 bytes; they are written decoded to UTF-8, and a
// byte that does not decode is written as the escape \udcNN (NN its value in
// hex), a lone low surrogate that a reader maps back to the byte, so the
// bytes can always be recovered exactly. The file is opened for appending and
// each line goes out in one write, however long: a run that is cut short
// still leaves every answered call behind, and runs that share one file
// interleave whole lines only.

#ifndef KOB_KOB_HOST_RECORDS_TRANSCRIPT_H_
#define KOB_KOB_HOST_RECORDS_TRANSCRIPT_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// Quotes CP932 bytes as a JSON string, "\udcNN" escapes included.
std::string json_quote_cp932(std::string_view cp932);

// One JSON object, built field by field. An inactive line ignores every
// field, so that a run without a transcript spends nothing on decoding.
class JsonLine {
  public:
    explicit JsonLine(bool active = true) : active_(active) {}

    // Adds a field whose value is CP932 text.
    JsonLine& text(std::string_view key, std::string_view cp932);
    // Adds a field whose value is an integer.
    JsonLine& number(std::string_view key, long value);
    // Adds a field whose value is true or false.
    JsonLine& boolean(std::string_view key, bool value);
    // Adds a field whose value is an array of CP932 texts.
    JsonLine& texts(std::string_view key, const std::vector<std::string>& cp932);

    // The object as one line, without the line feed.
    std::string str() const { return body_ + "}"; }

  private:
    void key(std::string_view name);
    bool active_;
    std::string body_ = "{";
};

// The transcript file; without one, writing does nothing.
class Transcript {
  public:
    Transcript() = default;
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Opens path for appending. Returns false with a message naming the file.
    bool open(const std::string& path, std::string* err);

    // True when there is a file to write to; callers skip building lines
    // otherwise.
    bool enabled() const { return fd_ >= 0; }

    // Writes the line with its line feed in one write. Returns false when it
    // cannot be written whole; from then on nothing more is written.
    bool write(const JsonLine& line);

    // True after a write failed; error() then names the file and the cause.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

#endif  // KOB_KOB_HOST_RECORDS_TRANSCRIPT_H_
