/*
 * Builds the prompt descriptions a screen hands over: each function fills in a kind, its texts and
 * the keys offered, and neither draws nor reads input.
 */
#include "console/prompt.h"

#include <utility>

#include "console/keys.h"

namespace tp {

PromptKey enter_key(const std::string& label) { return {label, key::enter}; }
PromptKey esc_key() { return {"Esc", key::esc}; }

Prompt any_key_prompt() {
    Prompt p;
    p.kind = Prompt::Kind::any_key;
    p.keys = {enter_key("Avanti")};
    return p;
}

Prompt question_prompt(const std::string& question) {
    Prompt p;
    p.kind = Prompt::Kind::question;
    p.text = question;
    // Labels are code page 437 bytes, hence the escapes; the second field is the key's code, in
    // lower case.
    p.keys = {{"S\x8D", "s"}, {"No", "n"}};
    return p;
}

// The chosen index is stored unchecked, so the caller keeps it within items.
Prompt menu_prompt(const std::string& name, std::vector<std::string> items, int chosen,
                   std::vector<PromptKey> keys) {
    Prompt p;
    p.kind = Prompt::Kind::menu;
    p.text = name;
    p.items = std::move(items);
    p.chosen = chosen;
    p.keys = {{"Su", key::up}, {"Gi\x97", key::down}};
    p.keys.insert(p.keys.end(), keys.begin(), keys.end());
    return p;
}

Prompt text_prompt(const std::string& label, int length, const std::string& value) {
    Prompt p;
    p.kind = Prompt::Kind::text;
    p.text = label;
    p.length = length;
    p.value = value;
    p.keys = {enter_key()};
    return p;
}

}  // namespace tp
