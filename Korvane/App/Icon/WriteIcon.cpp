// Writes the logo as the desktop icon of the installed program: korvane_write_icon FILE.
#include <cstdio>
#include <fstream>

#include "Assets/Assets.hpp"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: korvane_write_icon FILE\n", stderr);
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  const auto document = assets::logoDocument();
  file.write(document.data(), static_cast<std::streamsize>(document.size()));
  return file ? 0 : 1;
}
