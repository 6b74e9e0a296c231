// A front end of the program: the operator the console talks to, and the way the analyzer runs
// under it. Run is called on the thread that made the front end, the Operator's calls on the
// analyzer's; the operator's input goes through the input router, from whatever thread it comes.
#pragma once

#include <functional>

#include "console/operator.h"

namespace dsa98 {

class FrontEnd : public Operator {
 public:
  // Runs the analyzer's session and returns once it has ended; an exception it throws comes back
  // out of here. Inline by default. A front end that needs this thread for itself (the window:
  // SDL wants the thread that opened the display) runs the session on a thread of its own.
  virtual void Run(const std::function<void()>& session) { session(); }
};

}  // namespace dsa98
