/*
 * Writes a policy out as header text and derives extended policies from it. The with_ functions
 * work on a copy, so the policy they are called on stays as it was and can be extended afresh each
 * time.
 */
#include "host/csp.h"

#include <algorithm>

namespace tarvo::host {

std::string ContentSecurityPolicy::text() const {
    std::string out;
    // A directive without sources comes out as its bare name.
    for (const auto& [name, sources] : directives_) {
        if (!out.empty()) {
            out += "; ";
        }
        out += name;
        for (const std::string& source : sources) {
            out += ' ';
            out += source;
        }
    }
    return out;
}

ContentSecurityPolicy ContentSecurityPolicy::with_script_sources(
    std::span<const std::string_view> sources) const {
    return with_sources("script-src", sources);
}

ContentSecurityPolicy ContentSecurityPolicy::with_sources(std::string_view directive,
                                                          std::span<const std::string_view> sources) const {
    ContentSecurityPolicy copy = *this;
    // Names are compared exactly, case included, and only the first match is extended.
    auto it = std::find_if(copy.directives_.begin(), copy.directives_.end(),
                           [directive](const Directive& d) { return d.first == directive; });
    if (it == copy.directives_.end()) {
        copy.directives_.emplace_back(std::string(directive), std::vector<std::string>{});
        // emplace_back may have moved the elements, so the iterator is taken again.
        it = std::prev(copy.directives_.end());
    }
    for (const std::string_view source : sources) {
        // Sources are appended after the existing ones, without a check for duplicates.
        it->second.emplace_back(source);
    }
    return copy;
}

}  // namespace tarvo::host
