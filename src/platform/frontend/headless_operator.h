// The operator of the headless front end: plays the key script, one line per turn.
#pragma once

#include <cstddef>
#include <vector>

#include "console/keyboard.h"
#include "console/operator.h"
#include "platform/frontend/key_script.h"

namespace dsa98 {

class HeadlessOperator : public Operator {
 public:
  HeadlessOperator(KeyBuffer& keys, std::vector<ScriptLine> script);

  // The key poll after a sweep gets the next line, if there is one; with the script used up the
  // analyzer sweeps on without keys.
  void BeginTurn(Turn turn) override;
  // A number prompt gets the next line and Enter; the pause and the key wait get the next line.
  // Throws ScriptExhausted when no line is left.
  void AwaitKeys(Turn turn) override;
  void Present(const Screen&) override {}

  std::size_t linesLeft() const { return script_.size() - next_; }

 private:
  void Type(const ScriptLine& line);

  KeyBuffer& keys_;
  std::vector<ScriptLine> script_;
  std::size_t next_ = 0;
};

}  // namespace dsa98
