/*
 * Compares Format output against what printf writes in the "C" locale, one conversion pattern per
 * row. The rows cover width, precision, flags, star arguments, length modifiers, integer bases,
 * infinities, %% and plain text. A second test checks that very long strings and very wide fixed
 * floats come out whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/Format.h"

using q318::ui::Format;

namespace {

// got is computed when the table is built, so each row runs Format once.
struct Case {
    std::string got;
    const char* want;
};

// Written out as printf in the "C" locale writes them.
TEST(UiFormat, WritesEveryConversionAsPrintfDoes)
{
    // "%2.0f" of 2.5, "%.2f" of 0.125 and "%.0g" of 35 all sit exactly halfway and round to even.
    // 0.05f is stored slightly above 0.05, so it rounds up to "0.1".
    const Case cases[] = {
        {Format("%2.3f", 0.0), "0.000"},
        {Format("%2.3f", -12.3456), "-12.346"},
        {Format("%2.2f mA", 20.0), "20.00 mA"},
        {Format("%0.01f", 0.7), "0.7"},
        {Format("%2.1f", 0.05f), "0.1"},
        {Format("%2.0f", 2.5), " 2"},
        {Format("%.2f", 0.125), "0.12"},
        {Format("%8.2f|", 3.14159), "    3.14|"},
        {Format("%-8.2f|", 3.14159), "3.14    |"},
        {Format("%08.2f", -3.14159), "-0003.14"},
        {Format("%+.1f % .1f", 1.0, 2.0), "+1.0  2.0"},
        {Format("%f", 1.5), "1.500000"},
        {Format("%e", 12345.678), "1.234568e+04"},
        {Format("%G", 1e-10), "1E-10"},
        {Format("%g %g %.0g", 100000.0, 1000000.0, 35.0), "100000 1e+06 4e+01"},
        {Format("%.9g", 0.1f), "0.100000001"},
        {Format("%f %f", std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()),
         "inf -inf"},
        {Format("%5.1F", std::numeric_limits<double>::infinity()), "  INF"},
        {Format("%d", -42), "-42"},
        {Format("COM%1d", 3), "COM3"},
        {Format("%05d|%-4d|%+d", 42, 7, 9), "00042|7   |+9"},
        {Format("%02X %x %o %u", 10, 255, 8, 4000000000u), "0A ff 10 4000000000"},
        {Format("%lld %zu", -9000000000LL, static_cast<std::size_t>(12)), "-9000000000 12"},
        {Format("%*d|%-*s|%.*f", 4, 5, 3, "a", 1, 2.25), "   5|a  |2.2"},
        {Format("%s and %s", "low", "high"), "low and high"},
        {Format("%.3s", "abcdef"), "abc"},
        {Format("%c%c", 'o', 'k'), "ok"},
        {Format("100%% done"), "100% done"},
        {Format("Allowed Trip point range is -10 to %2.2f  ", 109.5f), "Allowed Trip point range is -10 to 109.50  "},
        {Format("%2.3f    ........    %2.3f", 4.0, 20.0), "4.000    ........    20.000"},
        {Format("no conversion at all"), "no conversion at all"},
    };
    // Each row is compared on its own, so one failure does not hide later rows.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(UiFormat, HasNoLengthLimit)
{
    const std::string word(5000, 'x');
    // 1e30 has no exact double; the nearest one prints as 1000000000000000019884624838656.
    const std::string text = Format("[%s] %d [%s] %.2f", word.c_str(), 12, word.c_str(), 1e30);
    EXPECT_EQ(text, "[" + word + "] 12 [" + word + "] 1000000000000000019884624838656.00");
    // A fixed float of the largest double has 309 digits before the point.
    const std::string huge = Format("%.1f", std::numeric_limits<double>::max());
    // 309 integer digits, the point and one decimal make 311 characters.
    EXPECT_EQ(huge.size(), 311u);
    EXPECT_EQ(huge.substr(0, 6), "179769");
    EXPECT_EQ(huge.substr(huge.size() - 2), ".0");
    // A precision of 40 must be written in full, not cut short.
    EXPECT_EQ(Format("%.40f", 1.0), "1." + std::string(40, '0'));
}

}  // namespace
