#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// One problem in a content file: the file under the content root, a JSON pointer into it, and what is wrong.
struct ContentError {
    std::string file;     // "levels/Level_2.json"
    std::string pointer;  // "/children/3/components/0/buildingList/2"; empty for the whole file
    std::string message;

    std::string ToString() const { return file + "#" + pointer + ": " + message; }
    bool operator==(const ContentError&) const = default;
};

namespace content {

// A JSON pointer step: "~" and "/" in keys are escaped, so "Door/Knob" stays one step.
std::string PointerStep(std::string_view key);
inline std::string PointerStep(size_t index) {
    return std::to_string(index);
}
template <class K>
std::string Join(const std::string& pointer, const K& key) {
    return pointer + "/" + PointerStep(key);
}

// A value as it appears in the file, shortened, for messages.
std::string Quote(std::string_view text);

}  // namespace content
}  // namespace wy
