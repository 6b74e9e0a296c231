#include "runtime/host_error.h"

namespace dsa98 {

void ReportHostError(std::ostream& out, const HostError& error) { out << "dsa98: " << error.what() << "\n"; }

}  // namespace dsa98
