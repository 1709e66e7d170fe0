#pragma once
// The prompts every screen states where it waits, built the same way everywhere: the
// keys of a question, of a menu, of a text field.

#include <string>
#include <vector>

#include "console/backend.h"

namespace tp {

// Any key goes on: one key offered, Enter.
Prompt any_key_prompt();
// Yes or no to `question`: S and N.
Prompt question_prompt(const std::string& question);
// A menu: `items`, the chosen one, moved with Up and Down; `keys` after those two.
Prompt menu_prompt(const std::string& name, std::vector<std::string> items, int chosen,
                   std::vector<PromptKey> keys);
// A text field of at most `length` characters, `value` typed so far; Enter ends it.
Prompt text_prompt(const std::string& label, int length, const std::string& value);

// The keys of a prompt: Enter, Esc, Space, F1 as the touch bar names them.
PromptKey enter_key(const std::string& label = "Invio");
PromptKey esc_key();

}  // namespace tp
