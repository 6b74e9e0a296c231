// How a run ends: the status of the analyzer's ending, and what went wrong on the way out that
// lowers a normal end, made into the one exit status.
#pragma once

#include "runtime/program_end.h"

namespace dsa98 {

class RunOutcome {
 public:
  // How the analyzer's session ended: one of the statuses of program_end.h.
  void Ended(int status) { ending_ = status; }
  // A file the run left open could not be closed: a normal end becomes a fatal one.
  void CloseFailed() { closeFailed_ = true; }
  // A capture, a port trace or a host output could not be written: a normal end becomes 2.
  void OutputFailed() { outputFailed_ = true; }
  // A signal that came while the run was ending decides its status, unless the analyzer had
  // ended well: then TEST.PRN has been saved (or the sweeps asked for are done), and 0 says so.
  void Terminated(int signal) {
    if (signal != 0) signal_ = signal;
  }

  int Status() const {
    if (ending_ != kExitNormal) return signal_ != 0 ? ExitStatusOfSignal(signal_) : ending_;
    if (closeFailed_) return kExitFatal;
    if (outputFailed_) return kExitUsage;
    return kExitNormal;
  }

 private:
  int ending_ = kExitNormal;
  bool closeFailed_ = false;
  bool outputFailed_ = false;
  int signal_ = 0;
};

}  // namespace dsa98
