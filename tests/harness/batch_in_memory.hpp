// Batch mode run over input held in memory, for the regression tests and the
// batch fuzz target alike.
#pragma once

#include <string>

namespace zelkora::test {

struct BatchOutput {
  int status;           // what run_batch returned
  std::string replies;  // everything it wrote to its output stream
};

// Runs batch mode with input as its input stream and a memory stream as its
// output. Aborts if the streams cannot be made.
BatchOutput run_batch_in_memory(const std::string &input);

}  // namespace zelkora::test
