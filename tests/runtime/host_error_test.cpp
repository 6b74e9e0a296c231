// Host errors reach the user as one printable line, whatever the files they quote hold.
#include "runtime/host_error.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace dsa98 {
namespace {

TEST(PrintableText, ControlBytesAndMalformedUtf8AreShownEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"unknown word \"frob\"", "unknown word \"frob\""},
      {"周波数 ｱ é", "周波数 ｱ é"},  // well-formed UTF-8 stays
      {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"a\nb\r\tc\x7f", "a\\x0Ab\\x0D\\x09c\\x7F"},
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},  // U+009B, the C1 form of ESC [
      {"\xFF\xC0\xAF\xE5\x91", "\\xFF\\xC0\\xAF\\xE5\\x91"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
}

TEST(ReportHostError, OneLineWithTheProgramsName) {
  std::ostringstream out;
  ReportHostError(out, HostError(HostErrorKind::Input, "scene a.scene line 2: unknown word \"\x1b[31m\""));
  EXPECT_EQ(out.str(), "dsa98: scene a.scene line 2: unknown word \"\\x1B[31m\"\n");
}

}  // namespace
}  // namespace dsa98
