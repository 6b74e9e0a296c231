// Placeholder: writes an empty font ROM until the Unifont converter lands.
#include <cstdio>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* f = std::fopen(argv[2], "w");
  if (!f) return 1;
  std::fprintf(f, "// empty font ROM\nnamespace dsa98 { int kFontRomPlaceholder = 0; }\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
