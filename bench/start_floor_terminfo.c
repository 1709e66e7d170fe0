/* The floor of a terminal program's start: the terminal library and the maths library
 * loaded, the terminal's entry read, one line written. */
#include <math.h>
#include <stdio.h>
#include <term.h>

int main(void) {
    int err = 0;
    if (setupterm(NULL, 1, &err) != 0) return 1;
    volatile double half = 0.5;
    printf("Hello world %d\n", (int)cbrt(half));
    return 0;
}
