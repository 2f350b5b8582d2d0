// Times one host call through the link against a bare socket-pair round trip.
//
//   link_bench client N   run under kob-host: N host_menu calls with a
//                         100-item MenuRecord, through KOB's own link code
//   link_bench bare N [PAUSE]
//                         the same sizes between two processes over a bare
//                         SOCK_SEQPACKET pair: one send and one recv per side;
//                         with PAUSE, the caller works PAUSE microseconds
//                         between trips, as KOB does between its calls, and
//                         the pause is not counted
//
// Each prints the mean time of one call in microseconds.

#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host_calls.h"
#include "platform/posix/link_posix.h"
#include "protocol/link_wire.h"

namespace {

// The menu of a 100-entry definition file, as the record KOB hands over.
constexpr int kItems = 100;

std::vector<uint8_t> menu_record() {
    std::vector<uint8_t> r = {39, kItems};
    auto add = [&](const std::string& s) { r.insert(r.end(), s.c_str(), s.c_str() + s.size() + 1); };
    add(" KOB 0.9   Drive[C] ");
    for (int i = 0; i < kItems; ++i) {
        char item[64];
        snprintf(item, sizeof item, " %-32s:%s", ("C:\\DOC\\FILE" + std::to_string(i) + ".TXT").c_str(), "note");
        add(item);
    }
    return r;
}

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int client(long n) {
    if (link_start_from_environment() != 0 || host_check() == 0) {
        fprintf(stderr, "link_bench: run me under kob-host\n");
        return 1;
    }
    std::vector<uint8_t> record = menu_record();
    double start = seconds();
    for (long i = 0; i < n; ++i) {
        int16_t cursor = static_cast<int16_t>(i % kItems + 1);
        host_menu(record.data(), &cursor);
    }
    printf("%.2f\n", (seconds() - start) / n * 1e6);
    return 0;
}

// Spins for the given seconds: work, not a sleep, so that the caller's side
// stays busy as KOB's does while it builds the next menu.
void work_for(double pause) {
    for (double until = seconds() + pause; seconds() < until;) {
    }
}

int bare(long n, double pause) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return 1;
    std::vector<uint8_t> request(sizeof(LinkHeader) + menu_record().size());
    std::vector<uint8_t> reply(sizeof(LinkHeader));
    std::vector<uint8_t> buf(kLinkMaxMessage + 1);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        while (recv(fds[1], buf.data(), buf.size(), 0) > 0) send(fds[1], reply.data(), reply.size(), 0);
        _exit(0);
    }
    close(fds[1]);
    double start = seconds();
    for (long i = 0; i < n; ++i) {
        send(fds[0], request.data(), request.size(), 0);
        recv(fds[0], buf.data(), buf.size(), 0);
        if (pause > 0) work_for(pause);
    }
    double each = ((seconds() - start) / n - pause) * 1e6;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    printf("%.2f\n", each);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: link_bench client N | link_bench bare N [PAUSE]\n");
        return 2;
    }
    long n = atol(argv[2]);
    double pause = argc == 4 ? atof(argv[3]) / 1e6 : 0;
    return std::string(argv[1]) == "client" ? client(n) : bare(n, pause);
}
