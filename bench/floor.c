/* The floor under kob-host's terminal figures: the least that any host of
 * kob.exe's kind must do to show its first menu, to answer the Down key and
 * to draw again after a resize, with no work of its own in between.
 *
 * The parent starts a child (the same static program), and the child makes
 * the calls kob.exe makes before its first menu: three round trips of a
 * link header each way, then one menu message of kob.exe's size. The parent
 * opens the controlling terminal as kob-host does, puts it in raw mode, and
 * writes kob-host's own first frame once the menu message has come. Then it
 * waits on the keyboard and on SIGWINCH: Down writes kob-host's own redraw
 * after Down, a resize kob-host's own frame after a resize, and 'q' answers
 * the menu, after which the child ends and the parent reaps it.
 *
 * The sizes are kob-host's: its link header (kob-host --version says it) and
 * the menu message of the bench's definition file (its transcript's menu
 * record behind a header). The three frames are files that the bench took
 * from kob-host's output on the same terminal; they are read while the
 * child starts.
 *
 *   floor HEADER_BYTES MENU_BYTES FIRST_FRAME DOWN_FRAME RESIZE_FRAME
 *                                                    (built with cc -O2 -static)
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

/* The round trips kob.exe makes before its menu: check, get and select drive. */
enum { kTripsBeforeMenu = 3 };
/* Room for the largest link message (a header and a 64 KB payload). */
enum { kMessageBytes = 64 * 1024 + 64 };
/* Room for any frame that kob-host draws on an 80 x 24 screen, and more. */
enum { kFrameBytes = 64 * 1024 };
/* What the keyboard sends at most in one read. */
enum { kKeyBytes = 64 };

static const char kChildFlag[] = "--child";
static const char kDownKey[] = "\033OB";
static const char kQuitKey = 'q';

extern char** environ;

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static void send_all(int fd, const char* buf, size_t size) {
    if (send(fd, buf, size, MSG_NOSIGNAL) != (ssize_t)size) fail("send");
}

static size_t receive(int fd, char* buf, size_t size) {
    ssize_t got;
    do {
        got = recv(fd, buf, size, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) fail("recv");
    return (size_t)got;
}

/* The link's sizes, as kob-host has them. */
struct Sizes {
    size_t header;
    size_t menu;
};

/* The child: kob.exe's calls up to its first menu, and the menu's answer. */
static int child_main(int link, struct Sizes sizes) {
    static char message[kMessageBytes], reply[kMessageBytes];
    for (int i = 0; i < kTripsBeforeMenu; ++i) {
        send_all(link, message, sizes.header);
        receive(link, reply, sizeof reply);
    }
    send_all(link, message, sizes.menu);
    receive(link, reply, sizeof reply);
    return 0;
}

/* A frame that the bench took from kob-host. */
struct Frame {
    char bytes[kFrameBytes];
    size_t size;
};

static void read_frame(const char* path, struct Frame* frame) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(path);
    ssize_t got = read(fd, frame->bytes, sizeof frame->bytes);
    if (got < 0) fail(path);
    frame->size = (size_t)got;
    close(fd);
}

static void write_frame(int tty, const struct Frame* frame) {
    size_t sent = 0;
    while (sent < frame->size) {
        ssize_t n = write(tty, frame->bytes + sent, frame->size - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write");
        sent += (size_t)n;
    }
}

static pid_t start_child(char** parent_argv, int child_end) {
    char fd_text[16];
    snprintf(fd_text, sizeof fd_text, "%d", child_end);
    const char* self = parent_argv[0];
    char* argv[] = {(char*)self, (char*)kChildFlag, fd_text, parent_argv[1], parent_argv[2], NULL};
    pid_t pid;
    int error = posix_spawn(&pid, self, NULL, NULL, argv, environ);
    if (error != 0) {
        errno = error;
        fail("posix_spawn");
    }
    return pid;
}

/* Waits on the keyboard and SIGWINCH until 'q' or the terminal's end. */
static void answer_keys(int tty, const struct Frame* down, const struct Frame* resize) {
    sigset_t winch, outside;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    sigprocmask(SIG_BLOCK, &winch, &outside);
    for (;;) {
        struct pollfd fds[1] = {{.fd = tty, .events = POLLIN, .revents = 0}};
        int ready = ppoll(fds, 1, NULL, &outside);
        if (ready < 0 && errno == EINTR) {
            struct winsize size;
            ioctl(tty, TIOCGWINSZ, &size);
            write_frame(tty, resize);
            continue;
        }
        if (ready <= 0) return;
        char keys[kKeyBytes];
        ssize_t got = read(tty, keys, sizeof keys);
        if (got <= 0) return;
        if (memchr(keys, kQuitKey, (size_t)got) != NULL) return;
        if ((size_t)got >= sizeof kDownKey - 1 &&
            memcmp(keys, kDownKey, sizeof kDownKey - 1) == 0) {
            write_frame(tty, down);
        }
    }
}

static void on_winch(int signal) {
    (void)signal;
}

/* The sizes in argv[at] and argv[at + 1]; ends the run when they are not sizes. */
static struct Sizes parse_sizes(char** argv, int at) {
    struct Sizes sizes = {strtoul(argv[at], NULL, 10), strtoul(argv[at + 1], NULL, 10)};
    if (sizes.header == 0 || sizes.menu < sizes.header || sizes.menu > kMessageBytes) {
        fprintf(stderr, "floor: %s and %s are not a header's and a menu's size\n", argv[at],
                argv[at + 1]);
        exit(2);
    }
    return sizes;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], kChildFlag) == 0)
        return child_main(atoi(argv[2]), parse_sizes(argv, 3));
    if (argc != 6) {
        fprintf(stderr,
                "usage: floor HEADER_BYTES MENU_BYTES FIRST_FRAME DOWN_FRAME RESIZE_FRAME\n");
        return 2;
    }
    struct Sizes sizes = parse_sizes(argv, 1);
    int link[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, link) != 0) fail("socketpair");
    fcntl(link[0], F_SETFD, FD_CLOEXEC);
    pid_t child = start_child(argv, link[1]);
    close(link[1]);

    static struct Frame first, down, resize;
    read_frame(argv[3], &first);
    read_frame(argv[4], &down);
    read_frame(argv[5], &resize);
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) fail("/dev/tty");
    struct termios cooked, raw;
    if (tcgetattr(tty, &cooked) != 0) fail("tcgetattr");
    raw = cooked;
    cfmakeraw(&raw);
    tcsetattr(tty, TCSANOW, &raw);
    struct sigaction winch = {.sa_handler = on_winch};
    sigaction(SIGWINCH, &winch, NULL);

    static char message[kMessageBytes], reply[kMessageBytes];
    for (int i = 0; i < kTripsBeforeMenu; ++i) {
        receive(link[0], message, sizeof message);
        send_all(link[0], reply, sizes.header);
    }
    if (receive(link[0], message, sizeof message) != sizes.menu) fail("the menu message");
    write_frame(tty, &first);

    answer_keys(tty, &down, &resize);
    send_all(link[0], reply, sizes.header);
    tcsetattr(tty, TCSANOW, &cooked);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
