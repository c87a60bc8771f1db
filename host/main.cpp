#include <iostream>

#include "host/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::Main(args, std::cin, std::cout, std::cerr);
}
