/* The baseline for the start-up benchmark: the smallest program that does the title
 * screen's visible job. It sets ncursesw up as versekit does, draws the same 2,000 cells
 * in the same colours, and answers keys: "s" changes one cell, "f" repaints the whole
 * screen, "i" is read and ignored, "q" ends. */
#define NCURSES_WIDECHAR 1
#include <locale.h>
#include <ncurses.h>
#include <poll.h>
#include <unistd.h>

#include "title_frame.h"

static const short kCgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
static int sixteenColours;

static short pairFor(unsigned char attribute) {
    int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
    return (short)(sixteenColours ? 1 + fg + 16 * bg : 1 + (fg & 7) + 8 * bg);
}

static void draw(WINDOW* pad, int changed) {
    for (int r = 0; r < 25; ++r) {
        cchar_t row[80];
        for (int c = 0; c < 80; ++c) {
            int i = r * 80 + c;
            unsigned char attribute = kTitleAttributes[i];
            wchar_t glyph[2] = {(wchar_t)kTitleGlyphs[i], 0};
            if (changed && i == 0) glyph[0] = L'*';
            attr_t extra = (!sixteenColours && (attribute & 0x08)) ? A_BOLD : A_NORMAL;
            setcchar(&row[c], glyph, extra, pairFor(attribute), NULL);
        }
        mvwadd_wchnstr(pad, r, 0, row, 80);
    }
    wmove(pad, kTitleCursorRow - 1, kTitleCursorColumn - 1);
    curs_set(kTitleCursorVisible);
    pnoutrefresh(pad, 0, 0, 0, 0, 24, 79);
    doupdate();
}

int main(void) {
    setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(NULL, stdout, stdin);
    if (!screen) return 1;
    set_term(screen);
    raw();
    noecho();
    nonl();
    curs_set(0);
    typeahead(-1);
    if (has_colors()) {
        start_color();
        sixteenColours = COLORS >= 16 && COLOR_PAIRS >= 129;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < (sixteenColours ? 16 : 8); ++fg)
                init_pair(pairFor((unsigned char)(fg | (bg << 4))),
                          (short)(kCgaToAnsi[fg & 7] + (fg & 8)), kCgaToAnsi[bg]);
    }
    WINDOW* pad = newpad(25, 80);
    int changed = 0;
    draw(pad, changed);
    for (;;) {
        struct pollfd in = {STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, -1) < 0) continue;
        char key;
        if (read(STDIN_FILENO, &key, 1) != 1 || key == 'q') break;
        if (key == 's') {
            changed = !changed;
            draw(pad, changed);
        } else if (key == 'f') {
            clearok(curscr, TRUE);
            draw(pad, changed);
        }
    }
    curs_set(1);
    endwin();
    delscreen(screen);
    return 0;
}
