/* hello.c: a small program to measure.
   The block comment above runs over two lines. */
#include <stdio.h>

// The greeting goes to standard output.
int main(void)
{
    printf("Hello, world\n"); // trailing comments make a program line
    return 0;
}
