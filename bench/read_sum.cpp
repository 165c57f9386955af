// read_sum FILE: the floor for a front end, reads the whole file into fresh memory and sums its
// bytes. Prints the size and the sum.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_sum FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::fprintf(stderr, "cannot open: %s\n", argv[1]);
    return 1;
  }
  size_t size = static_cast<size_t>(st.st_size);
  auto* buf = static_cast<unsigned char*>(std::malloc(size + 1));
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, buf + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < got; ++i) sum += buf[i];
  std::printf("bytes: %zu\nsum: %llu\n", got, static_cast<unsigned long long>(sum));
  return 0;
}
