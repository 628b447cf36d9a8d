#include <cstdio>

int main() {
  std::puts("usage: besedka-data show FILE | import TEXTFILE FILE");
  return 0;
}
