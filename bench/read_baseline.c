/* The least an analysis must do that keeps the image's bytes as they were read, as a baseline for timing
 * `tonvale analyze`: reads the whole file into fresh memory of its own, in whole 2 MiB pages where the system
 * offers them, and does nothing with it.
 * usage: read_baseline FILE */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kHugePage = 2 << 20 };

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: read_baseline FILE\n", stderr);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 1;
    const size_t size = (size_t)st.st_size;
    const size_t room = (size + kHugePage - 1) / kHugePage * kHugePage;
    unsigned char* bytes = aligned_alloc(kHugePage, room > 0 ? room : kHugePage);
    if (!bytes) return 1;
#ifdef MADV_HUGEPAGE
    (void)madvise(bytes, room, MADV_HUGEPAGE);
#endif
    for (size_t done = 0; done < size;) {
        const ssize_t got = read(fd, bytes + done, size - done);
        if (got <= 0) return 1;
        done += (size_t)got;
    }
    free(bytes);
    return close(fd) == 0 ? 0 : 1;
}
