// The analyzer's prompts, as the parameter entry and the pause write them (the console adds "? " to
// the entry's): what lies beside the analyzer reads them back off the screen to know what waits.
#pragma once

namespace dsa98 {

inline constexpr char kCenterPrompt[] = "Center MHz ";
inline constexpr char kSpanPrompt[] = "Span   MHz ";
inline constexpr char kPausePrompt[] = "Pause [R:Restart / ?:End of Excute]  ";

}  // namespace dsa98
