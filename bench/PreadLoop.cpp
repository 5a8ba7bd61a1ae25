// Reads a file to its end with pread in reads of a fixed size into a buffer that starts a
// given number of bytes past a page, and does nothing else: how fast the system copies from
// its page cache into a destination so placed. bench/run.sh times it beside zemlo, so that
// a change that moves zemlo's reads off their alignment shows at once.
// Usage: PreadLoop FILE OFFSET [READ_KIB]; READ_KIB is 256 unless given.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: PreadLoop FILE OFFSET [READ_KIB]\n", stderr);
        return 2;
    }
    constexpr std::size_t PAGE = 4096;
    const std::size_t offset = std::strtoul(argv[2], nullptr, 10);
    const std::size_t size = (argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 256) * 1024;
    const int file = open(argv[1], O_RDONLY);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    char* const page = static_cast<char*>(::operator new (offset + size, std::align_val_t{PAGE}));
    char* const buffer = page + offset;
    off_t at = 0;
    ssize_t got = 0;
    while ((got = pread(file, buffer, size, at)) > 0)
        at += got;
    ::operator delete (page, std::align_val_t{PAGE});
    close(file);
    return got < 0 ? 1 : 0;
}
