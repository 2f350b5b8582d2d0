// KOBHOST's log turned into kob-host's transcript.
//
// Under DOS, KOB.COM talks to KOBHOST.COM, which writes every call it answers
// or records to a binary log (protocol/resident_log.h). The converter
// replays that log through kob-host's own HostService, with a person who
// answers exactly what KOBHOST answered and drives that report what DOS
// reported, so that the transcript's lines are written by the same code as
// in a run under kob-host, and one set of expected transcripts serves both.

#ifndef KOB_KOB_HOST_LINK_RESIDENT_LOG_H_
#define KOB_KOB_HOST_LINK_RESIDENT_LOG_H_

#include <optional>
#include <string>

#include "kob-host/records/transcript.h"

// Writes the transcript of the log at log_path to *transcript. Returns false
// with a message naming the file (and the record) when the log cannot be
// read or is not one that this build understands.
bool dos_log_to_transcript(const std::string& log_path, Transcript* transcript, std::string* err);

// `kob-host --dos-log LOG [--transcript FILE]`: converts LOG, appending to
// FILE or else writing to standard output. Returns kob-host's exit code: 0,
// or 125 after a message on standard error.
int dos_log_main(const std::string& log_path, const std::optional<std::string>& transcript_path);

#endif  // KOB_KOB_HOST_LINK_RESIDENT_LOG_H_
