// The console's own texts on the screen: the request to enter again after a refused entry, the
// break's mark, and the end-of-run key wait's request. Shift-JIS.
#pragma once

#include "runtime/sjis_literal.h"
#include "runtime/text.h"

namespace dsa98 {

inline Text EnterAgainText() { return "再入力してください"_sj; }
inline constexpr char kBreakMark[] = "*Break*";
inline Text PressAnyKeyText() { return "何かキーを押してください"_sj; }

}  // namespace dsa98
