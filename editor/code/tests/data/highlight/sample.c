/* C sample */
#include <stdio.h>
#include "local.h"
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#ifdef DEBUG
#  define LOG(x) printf("%s\n", x)
#endif

typedef struct node { int value; struct node *next; } Node;
enum color { RED, GREEN = 2 };
static const unsigned long LIMIT = 0xFFul;

static inline int sum(const int *xs, size_t n) {
    int total = 0;
    for (size_t i = 0; i < n; ++i) total += xs[i];
    return total;
}

int main(int argc, char **argv) {
    Node n = { .value = 1, .next = NULL };
    char c = 'x';
    double d = 1.5e-3;
    if (argc > 1 && argv[1][0] == '-') { goto done; }
    switch (n.value) { case RED: break; default: return MAX(1, 2); }
    do { n.value--; } while (n.value > 0);
done:
    printf("%d %c %f\n", sum(&n.value, 1), c, d);
    return sizeof(Node) + (int)d;
}
