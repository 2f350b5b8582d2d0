// The transcript: one JSON line per host call, for tests to read.
//
// Each line is a flat JSON object whose fields come in the order they are
// added. KOB's texts are CP932 bytes; they are written decoded to UTF-8, and a
// byte that does not decode is written as the escape \udcNN (NN its value in
// hex), a lone low surrogate that a reader maps back to the byte, so the
// bytes can always be recovered exactly. The file is opened for appending and
// flushed after every line, so a run that is cut short still leaves every
// answered call behind.

#ifndef KOB_KOB_HOST_TRANSCRIPT_H_
#define KOB_KOB_HOST_TRANSCRIPT_H_

#include <stdint.h>
#include <stdio.h>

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
    bool enabled() const { return file_ != nullptr; }

    // Writes the line and flushes it. A write that fails is reported once on
    // standard error; the run goes on.
    void write(const JsonLine& line);

  private:
    FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

#endif  // KOB_KOB_HOST_TRANSCRIPT_H_
