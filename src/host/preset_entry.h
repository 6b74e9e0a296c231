// --center and --span: the first parameter entry typed for the operator, character by character
// and Enter, as the operator would type them, so the prompts show them and a start needs no
// typing. Every other turn is the front end's own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/operator.h"

namespace dsa98 {

class PresetEntry : public Operator {
 public:
  // entries: the texts for the first number prompts, in order (ASCII).
  PresetEntry(Operator& frontEnd, KeyBuffer& keys, std::vector<std::string> entries);

  void BeginTurn(Turn turn) override { frontEnd_.BeginTurn(turn); }
  // The first prompts' waits type the next entry; all other waits are the front end's.
  void AwaitKeys(Turn turn) override;
  void Present(const Screen& screen) override { frontEnd_.Present(screen); }
  void EntryCut() override { frontEnd_.EntryCut(); }

 private:
  Operator& frontEnd_;
  KeyBuffer& keys_;
  std::vector<std::string> entries_;
  std::size_t next_ = 0;
};

}  // namespace dsa98
