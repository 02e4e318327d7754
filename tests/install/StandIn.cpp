// Stands in for the program and the renderer. With VS_STAND_IN_MARK set it writes the path it
// was started by into that file, so that a check sees which program a desktop started.
#include <cstdlib>
#include <fstream>

int main(int, char** argv) {
  if (const char* mark = std::getenv("VS_STAND_IN_MARK")) {
    std::ofstream(mark) << argv[0];
  }
  return 0;
}
