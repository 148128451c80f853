#include "batch_in_memory.hpp"

#include <cstdio>
#include <cstdlib>

#include "batch.hpp"

namespace zelkora::test {

BatchOutput run_batch_in_memory(const std::string &input) {
  // fmemopen only reads here; it takes a non-const buffer for "w" modes.
  std::FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
  char *buffer = nullptr;
  std::size_t length = 0;
  std::FILE *out = open_memstream(&buffer, &length);
  if (in == nullptr || out == nullptr) {
    std::perror("run_batch_in_memory");
    std::abort();
  }
  const int status = cli::run_batch(in, out);
  std::fclose(in);
  std::fclose(out);
  BatchOutput output{status, std::string(buffer, length)};
  std::free(buffer);
  return output;
}

}  // namespace zelkora::test
