#pragma once
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace wy {

// std::from_chars for floating-point numbers, also where the standard library lacks it (the browser
// toolchain's): the same rules (no leading space or '+', no hex prefix, "C" locale), the same result.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    static_assert(std::is_floating_point_v<T>);
    const char* p = first;
    if (p != last && *p == '-') ++p;
    bool digits = false;
    for (const char* q = p; q != last && (std::isdigit((unsigned char)*q) || *q == '.'); ++q) digits = true;
    const bool word = last - p >= 3 && (std::string(p, 3) == "inf" || std::string(p, 3) == "nan" ||
                                        std::string(p, 3) == "INF" || std::string(p, 3) == "NAN");
    if (!digits && !word) return {first, std::errc::invalid_argument};
    // No hex: "0x1" reads as 0 followed by "x1", as from_chars reads it.
    std::string copy(first, last);
    if (auto x = copy.find_first_of("xX"); x != std::string::npos) copy.resize(x);
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - copy.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = T(parsed);
    return {stop, std::errc()};
#endif
}

}  // namespace wy
