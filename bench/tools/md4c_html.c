/* md4c_html: reads Markdown on stdin and writes HTML on stdout with md4c, tables,
 * strikethrough and task lists on: the same-run reference for Markdown to HTML. */
#include <md4c-html.h>
#include <stdio.h>
#include <stdlib.h>

static void write_out(const MD_CHAR* text, MD_SIZE size, void* out) {
    fwrite(text, 1, size, (FILE*)out);
}

int main(void) {
    size_t capacity = 1 << 20, size = 0;
    char* input = malloc(capacity);
    if (!input) return 1;
    for (;;) {
        if (size == capacity) {
            char* grown = realloc(input, capacity *= 2);
            if (!grown) return 1;
            input = grown;
        }
        size_t got = fread(input + size, 1, capacity - size, stdin);
        if (got == 0) break;
        size += got;
    }
    unsigned flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;
    int failed = md_html(input, (MD_SIZE)size, write_out, stdout, flags, 0);
    free(input);
    return failed ? 1 : 0;
}
