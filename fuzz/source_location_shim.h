// Force-included into the fuzz build only: clang 14 with this libstdc++ has no
// std::source_location, which the fatal error signal records. The places it gives are all 0.
#pragma once
#include <source_location>
#ifndef __cpp_lib_source_location
namespace std {
struct source_location {
  static constexpr source_location current() noexcept { return {}; }
  constexpr const char* file_name() const noexcept { return "fuzz"; }
  constexpr unsigned line() const noexcept { return 0; }
};
}  // namespace std
#endif
