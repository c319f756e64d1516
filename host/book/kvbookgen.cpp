// kvbookgen: writes account books for the benchmarks and for trying the host by hand.
//   kvbookgen demo <path>
//   kvbookgen scale <path> <categories> <goods>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/book/book_generator.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kvbookgen demo <path>\n"
               "       kvbookgen scale <path> <categories> <goods>\n");
  return 2;
}

bool ParseCount(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string_view command = argv[1];
  const std::string path = argv[2];
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  if (command == "demo" && argc == 3) {
    ok = book::CreateDemoBook(path, &error);
  } else if (command == "scale" && argc == 5) {
    int categories = 0, goods = 0;
    if (!ParseCount(argv[3], categories) || !ParseCount(argv[4], goods)) return Usage();
    ok = book::CreateScaleBook(path, categories, goods, &error);
  } else {
    return Usage();
  }
  if (!ok) {
    std::fprintf(stderr, "kvbookgen: %s\n", error.c_str());
    return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("wrote %s in %.2f s\n", path.c_str(), elapsed.count());
  return 0;
}
