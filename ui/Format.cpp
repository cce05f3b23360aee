/*
 * Builds a std::string from a printf-style format. Format copies literal text up to each '%'.
 * Parse then reads one conversion and takes any '*' width or precision from the shared va_list.
 * Convert takes the value that matches the letter and length from the same va_list. Because both
 * read one va_list, every star must be consumed in Parse before Convert reads the value. Integer,
 * character, string and pointer conversions go through snprintf one at a time; floating ones go
 * through std::to_chars, then sign handling and Pad.
 */
#include "ui/Format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace q318::ui {

namespace {

// One conversion of a format: %[flags][width][.precision][length]letter.
struct Spec {
    // The view runs from the '%' through the letter; unknown conversions are copied out verbatim
    // from it.
    std::string_view text;  // the whole conversion, '%' included
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    // -1 means none was given; a floating conversion then uses precision 6.
    int width = -1;
    int precision = -1;
    std::string_view length;
    char letter = 0;
};

bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '0' || c == '#';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Stops accumulating once n reaches 100000 but still skips every digit, so "1234567" yields 123456
// and p lands after the 7.
int Number(const char*& p)
{
    int n = 0;
    while (IsDigit(*p)) {
        if (n < 100000)
            n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

// Reads the conversion at p (just after its '%'); a '*' takes its value from the arguments.
Spec Parse(const char* start, const char*& p, va_list& args)
{
    Spec s;
    // Flags may come in any order and may repeat.
    for (; IsFlag(*p); ++p) {
        switch (*p) {
        case '-': s.left = true; break;
        case '+': s.plus = true; break;
        case ' ': s.space = true; break;
        case '0': s.zero = true; break;
        default: s.alternate = true; break;
        }
    }
    if (*p == '*') {
        s.width = va_arg(args, int);
        // A negative star width means left-justify, as in printf: -5 becomes width 5 with left
        // set.
        if (s.width < 0) {
            s.left = true;
            s.width = -s.width;
        }
        ++p;
    } else if (IsDigit(*p)) {
        s.width = Number(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            // A negative star precision stays negative, which later reads as no precision.
            s.precision = va_arg(args, int);
            ++p;
        } else {
            // A lone '.' with no digits gives precision 0.
            s.precision = Number(p);
        }
    }
    const char* lengthStart = p;
    while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't')
        ++p;
    s.length = std::string_view(lengthStart, static_cast<std::size_t>(p - lengthStart));
    // At the end of the string the letter is '\0' and p is not advanced, so Format's loop stops;
    // Convert then copies the partial conversion as it stands.
    s.letter = *p;
    if (*p)
        ++p;
    s.text = std::string_view(start, static_cast<std::size_t>(p - start));
    return s;
}

// body is taken by value because zero fill inserts into it after any sign: "-3.5" at width 6
// becomes "-003.5". Left justification wins over zero fill.
void Pad(std::string& out, std::string body, const Spec& s, bool zeroAllowed)
{
    const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    if (body.size() >= width) {
        out += body;
        return;
    }
    const std::size_t fill = width - body.size();
    if (s.left) {
        out += body;
        out.append(fill, ' ');
    } else if (s.zero && zeroAllowed) {
        const std::size_t sign = !body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ') ? 1 : 0;
        body.insert(sign, fill, '0');
        out += body;
    } else {
        out.append(fill, ' ');
        out += body;
    }
}

// Any other conversion, by the C library, one conversion at a time: none of them depends on
// the locale.
template <class T>
void Single(std::string& out, const Spec& s, T value)
{
    // Measures with a null buffer first, then writes into room for the text plus its terminator
    // and trims the terminator. A zero or negative length writes nothing.
    const std::string spec(s.text);
    const int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (length <= 0)
        return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(length) + 1, spec.c_str(), value);
    out.resize(at + static_cast<std::size_t>(length));
}

// A floating conversion written by std::to_chars, which never looks at the locale.
void Floating(std::string& out, double value, const Spec& s)
{
    // OR-ing 0x20 lowercases an ASCII letter, so 'E' gives 'e' and upper is true.
    const char lower = static_cast<char>(s.letter | 0x20);
    const bool upper = s.letter != lower;
    if (s.alternate) {
        // The '#' forms are rare enough to leave to the C library.
        Single(out, s, value);
        return;
    }
    const int precision = s.precision < 0 ? 6 : s.precision;
    std::string body;
    if (std::isnan(value) || std::isinf(value)) {
        body = std::signbit(value) ? "-" : "";
        body += std::isnan(value) ? "nan" : "inf";
    } else {
        const std::chars_format kind = lower == 'f'   ? std::chars_format::fixed
                                       : lower == 'e' ? std::chars_format::scientific
                                       : lower == 'a' ? std::chars_format::hex
                                                      : std::chars_format::general;
        // %g with precision 0 means one significant digit, as printf has it.
        const int digits = lower == 'g' && precision == 0 ? 1 : precision;
        // Leaves room for the 309 integer digits of the largest double in fixed form, beyond the
        // requested digits.
        std::string buf(static_cast<std::size_t>(digits) + 400, '\0');
        const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, kind, digits);
        // On failure body stays empty, so only a sign and padding can appear.
        if (ec == std::errc{})
            body.assign(buf.data(), end);
        // to_chars writes hex without a prefix, so "0x" goes in after any sign: -3.0 with
        // precision 6 gives "-0x1.800000p+1".
        if (lower == 'a' && !body.empty())
            body = (body[0] == '-' ? "-0x" + body.substr(1) : "0x" + body);
    }
    // Uppercasing runs after the prefix is added, giving "0X", "P", "INF" and "NAN" for the
    // capital letters.
    if (upper)
        for (char& c : body)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    // '+' takes precedence over ' ', and neither is added to a negative body.
    if (body.empty() || body[0] != '-') {
        if (s.plus)
            body.insert(0, 1, '+');
        else if (s.space)
            body.insert(0, 1, ' ');
    }
    // Zero fill is allowed only for finite values, so "inf" is padded with spaces.
    Pad(out, std::move(body), s, std::isfinite(value));
}

// The integer conversions with their star values already taken out of the format.
Spec WithoutStars(const Spec& s, std::string& storage)
{
    Spec t = s;
    storage = "%";
    if (s.left)
        storage += '-';
    if (s.plus)
        storage += '+';
    if (s.space)
        storage += ' ';
    if (s.zero)
        storage += '0';
    if (s.alternate)
        storage += '#';
    if (s.width >= 0)
        storage += std::to_string(s.width);
    if (s.precision >= 0)
        storage += "." + std::to_string(s.precision);
    storage += s.length;
    storage += s.letter;
    // t.text points into storage, which the caller must keep alive for as long as t is used.
    t.text = storage;
    return t;
}

void Convert(std::string& out, const Spec& given, va_list& args)
{
    std::string storage;
    const Spec s = WithoutStars(given, storage);
    const std::string_view len = s.length;
    switch (s.letter) {
    case 'd':
    case 'i':
        // The length picks the promoted argument type; "h" and "hh" fall through to int (or
        // unsigned) because shorter types are promoted.
        if (len == "ll")
            Single(out, s, va_arg(args, long long));
        else if (len == "l")
            Single(out, s, va_arg(args, long));
        else if (len == "z" || len == "t")
            Single(out, s, va_arg(args, std::ptrdiff_t));
        else if (len == "j")
            Single(out, s, va_arg(args, std::intmax_t));
        else
            Single(out, s, va_arg(args, int));
        return;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (len == "ll")
            Single(out, s, va_arg(args, unsigned long long));
        else if (len == "l")
            Single(out, s, va_arg(args, unsigned long));
        else if (len == "z" || len == "t")
            Single(out, s, va_arg(args, std::size_t));
        else if (len == "j")
            Single(out, s, va_arg(args, std::uintmax_t));
        else
            Single(out, s, va_arg(args, unsigned));
        return;
    // A char argument arrives promoted to int.
    case 'c': Single(out, s, va_arg(args, int)); return;
    case 's': Single(out, s, va_arg(args, const char*)); return;
    case 'p': Single(out, s, va_arg(args, void*)); return;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // A long double is narrowed to double before to_chars.
        if (len == "L")
            Floating(out, static_cast<double>(va_arg(args, long double)), s);
        else
            Floating(out, va_arg(args, double), s);
        return;
    case '%': out += '%'; return;
    // An unknown letter consumes no argument: "%q" is written as "%q".
    default: out += given.text; return;  // not a conversion: the text as it stands
    }
}

}  // namespace

std::string Format(const char* format, ...)
{
    std::string out;
    // A null format yields an empty string.
    if (!format)
        return out;
    va_list args;
    va_start(args, format);
    const char* p = format;
    while (*p) {
        const char* mark = std::strchr(p, '%');
        if (!mark) {
            out += p;
            break;
        }
        out.append(p, static_cast<std::size_t>(mark - p));
        p = mark + 1;
        Convert(out, Parse(mark, p, args), args);
    }
    va_end(args);
    return out;
}

}  // namespace q318::ui
