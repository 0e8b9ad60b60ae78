#include <gtest/gtest.h>

#include <clocale>

// Every test binary takes the user's locale as the application does, so a
// number written or read through the C locale shows up under a German locale.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
