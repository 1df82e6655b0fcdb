/*
 * Checks on raw text and names that need no parser: one scan finds where nesting passes a limit,
 * the other refuses names that path syntax would read differently.
 */
#include "platform/content/ContentLimits.h"

namespace wy::content {

size_t NestingDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // An escaped quote must not end the string, or brackets after it would be counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" returns 2, the offset of the third bracket.
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

std::string ObjectNameProblem(std::string_view name) {
    if (name.empty()) return "an object name cannot be empty";
    if (name.find('/') != std::string_view::npos)
        return "object name \"" + std::string(name) + "\" holds \"/\", which separates the steps of a path";
    if (name == "." || name == "..") return "object name \"" + std::string(name) + "\" is a path step";
    return {};
}

}  // namespace wy::content
