/*
 * Gives the fuzz targets a definition file on disk, a failure that aborts, and an input reader
 * that stops at the end.
 */
#include "fuzz/fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>


void fuzz_fail(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    abort();
}

void fuzz_write_definition(const uint8_t* data, size_t size, char* definition_path) {
    static char path[64];
    // The process id keeps fuzzers running side by side off each other's file.
    if (path[0] == '\0') snprintf(path, sizeof path, "/tmp/kob-fuzz-%d.def", getpid());
    FILE* f = fopen(path, "wb");
    if (f == nullptr) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    memcpy(definition_path, path, strlen(path) + 1);
}

std::string FuzzBytes::take(size_t n) {
    size_t left = size_ - (at_ < size_ ? at_ : size_);
    // Cutting n to what is left keeps at_ from passing size_.
    if (n > left) n = left;
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
}
