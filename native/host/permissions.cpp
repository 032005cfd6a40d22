/*
 * Decides whether a window may call a command, using the first rule whose pattern matches its
 * label. Both public queries share that search.
 */
#include "host/permissions.h"

namespace tarvo::host {

namespace {

bool label_matches(std::string_view pattern, std::string_view label) {
    // "main-*" matches "main-2" and also "main-" itself; "*" leaves an empty prefix, which matches
    // every label.
    if (pattern.ends_with('*')) {
        return label.starts_with(pattern.substr(0, pattern.size() - 1));
    }
    return pattern == label;
}

}  // namespace

const PermissionTable::Rule* PermissionTable::rule_for(std::string_view window_label) const {
    // Rules are not merged, so a narrower rule must precede a wildcard covering it.
    for (const Rule& rule : rules_) {
        if (label_matches(rule.window_pattern, window_label)) {
            return &rule;
        }
    }
    return nullptr;
}

bool PermissionTable::allows(std::string_view window_label, std::string_view command) const {
    const Rule* rule = rule_for(window_label);
    return rule != nullptr && rule->commands.contains(command);
}

std::size_t PermissionTable::allowed_count(std::string_view window_label) const {
    const Rule* rule = rule_for(window_label);
    return rule == nullptr ? 0 : rule->commands.size();
}

}  // namespace tarvo::host
