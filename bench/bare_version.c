/* The baseline of versekit-pack's start: a C program that prints its version, as
 * `versekit-pack --version` does, and nothing else. */
#include <stdio.h>

int main(void) {
    puts("versekit-pack 1.0");
    return fflush(stdout) == 0 ? 0 : 1;
}
