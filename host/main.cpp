#include <iostream>

#include "host/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The last resort: whatever escapes still ends in one line and a failure code, not an abort.
  try {
    return host::Main(args, std::cin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
  }
  return 1;
}
