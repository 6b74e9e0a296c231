// The remote seat's page: seat_page.html, built into the program.
#pragma once

#include <string_view>

namespace dsa98 {

extern const std::string_view kSeatPage;

}  // namespace dsa98
