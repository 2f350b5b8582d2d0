/* A bare curses program for bench/tty_bench.py: it draws 20 lines on the
   controlling terminal, as kob-host's menu does, and waits for a key. */
#include <curses.h>
#include <locale.h>
#include <stdio.h>

int main(void) {
    setlocale(LC_CTYPE, "");
    FILE* tty = fopen("/dev/tty", "r+");
    if (tty == NULL || newterm(NULL, tty, tty) == NULL) return 1;
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    for (int i = 1; i <= 20; ++i) mvprintw(i, 2, "%3d  C:\\DOC\\FILE%03d.TXT ;note %d", i, i, i);
    refresh();
    getch();
    endwin();
    return 0;
}
