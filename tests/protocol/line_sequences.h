// Port accesses as the tests of the line decoder and the protocol checker write them: the
// program's frames and reads, and pieces that break them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "protocol/port_lines.h"

namespace dsa98::testing {

struct Access {
  bool write;
  uint16_t port;
  uint8_t value;
};

inline std::vector<Access> Join(std::vector<Access> a, const std::vector<Access>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The program's writes of each byte: 10, 8 for a 1 bit, 11, 9 for a 0 bit, then 11.
inline std::vector<Access> Bytes(std::initializer_list<unsigned> bytes) {
  std::vector<Access> out;
  for (unsigned b : bytes) {
    for (unsigned mask = 128; mask; mask >>= 1) {
      out.push_back({true, DataPort, uint8_t((b & mask) ? 10 : 11)});
      out.push_back({true, DataPort, uint8_t((b & mask) ? 8 : 9)});
    }
    out.push_back({true, DataPort, 11});
  }
  return out;
}

// The lines at rest, the frame pulse, then the bytes.
inline std::vector<Access> Frame(std::initializer_list<unsigned> bytes) {
  return Join({{true, DataPort, 10}, {true, DataPort, 15}, {true, DataPort, 11}}, Bytes(bytes));
}

// The program's sample read: 10, 8 (the read start), then ten times 8, 10 and a status read.
inline std::vector<Access> SampleRead() {
  std::vector<Access> out = {{true, DataPort, 10}, {true, DataPort, 8}};
  for (int bit = 0; bit < 10; ++bit)
    out.insert(out.end(), {{true, DataPort, 8}, {true, DataPort, 10}, {false, StatusPort, 0}});
  return out;
}

inline const std::initializer_list<unsigned> kGoodFrame = {1, 33, 16, 159, 2, 208, 1, 20, 10, 2};

// A good frame, closed as the program closes it (10, and 10 once more before the reads).
inline std::vector<Access> GoodFrame() {
  return Join(Frame(kGoodFrame), {{true, DataPort, 10}, {true, DataPort, 10}});
}

template <class PortsLike>
void Play(PortsLike& ports, const std::vector<Access>& accesses) {
  for (const Access& a : accesses) {
    if (a.write) {
      ports.WritePort(a.port, a.value);
    } else {
      ports.ReadPort(a.port);
    }
  }
}

}  // namespace dsa98::testing
