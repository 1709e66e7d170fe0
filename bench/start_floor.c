/* The floor of a start: a C program that writes one line and exits. */
#include <stdio.h>

int main(void) {
    fputs("Hello world\n", stdout);
    return 0;
}
