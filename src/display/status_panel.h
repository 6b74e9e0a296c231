// The text around the plot box: title, settings, frequency scale, key legend, mode tag.
#pragma once

namespace dsa98 {

struct Program;

void ShowStatusPanel(Program& p);

}  // namespace dsa98
