/* The least a packer must do, as a baseline for timing `tonvale pack`: reads every file of a folder, formats
 * their bytes as patch data lines (an address, ": ", 16 bytes in hex, CR LF) and writes them, then lines of 0xFF
 * bytes until the output holds LINES data lines, as the patch of the same run does. Like the packer, it writes a
 * new file beside OUT and renames it over OUT once it is whole, so the old one stays whole until then.
 * usage: pack_baseline FOLDER OUT LINES */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char digits[] = "0123456789ABCDEF";
static char out[1 << 16];
static size_t used;
static FILE* sink;
static long address = 0x200000;
static long lines;

static void line(const unsigned char* bytes, size_t count) {
    if (used + 64 > sizeof out) {
        fwrite(out, 1, used, sink);
        used = 0;
    }
    for (int k = 5; k >= 0; --k) out[used + (size_t)(5 - k)] = digits[(address >> (4 * k)) & 0xF];
    used += 6;
    out[used++] = ':';
    out[used++] = ' ';
    for (size_t i = 0; i < count; ++i) {
        out[used++] = digits[bytes[i] >> 4];
        out[used++] = digits[bytes[i] & 0xF];
    }
    out[used++] = '\r';
    out[used++] = '\n';
    address += 16;
    ++lines;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fputs("usage: pack_baseline FOLDER OUT LINES\n", stderr);
        return 2;
    }
    const long want = atol(argv[3]);
    char fresh[4096];
    snprintf(fresh, sizeof fresh, "%s.new", argv[2]);
    sink = fopen(fresh, "wb");
    DIR* dir = opendir(argv[1]);
    if (!sink || !dir) return 1;
    static unsigned char bytes[1 << 15];
    char path[4096];
    for (struct dirent* entry; (entry = readdir(dir)) != NULL;) {
        if (entry->d_name[0] == '.') continue;
        snprintf(path, sizeof path, "%s/%s", argv[1], entry->d_name);
        FILE* file = fopen(path, "rb");
        if (!file) return 1;
        const size_t size = fread(bytes, 1, sizeof bytes, file);
        fclose(file);
        for (size_t at = 0; at < size; at += 16) line(bytes + at, size - at < 16 ? size - at : 16);
    }
    closedir(dir);
    unsigned char erased[16];
    memset(erased, 0xFF, sizeof erased);
    while (lines < want) line(erased, 16);
    fwrite(out, 1, used, sink);
    if (fclose(sink) != 0) return 1;
    return rename(fresh, argv[2]) == 0 ? 0 : 1;
}
