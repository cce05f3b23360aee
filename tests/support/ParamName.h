#pragma once
// Readable names for the cases of parameterised suites, so that ctest -N and a failure line
// say what was tested.
#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

// A case name from free text: letters and digits stay, a '-' before a digit or a letter is
// "minus", every other run of characters becomes one '_'; empty text is "empty".
inline std::string ParamName(std::string_view text)
{
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c)) {
            if (gap && !out.empty())
                out += '_';
            gap = false;
            out += static_cast<char>(c);
        } else if (c == '-' && i + 1 < text.size() && std::isalnum(static_cast<unsigned char>(text[i + 1])) &&
                   (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
            if (!out.empty())
                out += '_';
            gap = false;
            out += "minus";
        } else {
            gap = true;
        }
    }
    return out.empty() ? "empty" : out;
}

}  // namespace testsupport
