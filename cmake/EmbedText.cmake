# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=kName -P EmbedText.cmake
#
# A C++ source that holds the file's bytes as `const std::string_view NAME` in namespace dsa98.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.new"
     "// Made from ${INPUT} at build time.\n#include <string_view>\n\nnamespace dsa98 {\nnamespace {\n"
     "constexpr char kBytes[] = {\n${bytes}'\\0'};\n}  // namespace\n"
     "extern const std::string_view ${NAME};\nconst std::string_view ${NAME}(kBytes, ${length});\n}  // namespace dsa98\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
