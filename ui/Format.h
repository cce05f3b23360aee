#pragma once
#include <string>

namespace q318::ui {

// The one way every folder fills a text: printf conversions (%d, %2.3f, %s, %02X, %g, ...),
// the style the product's own texts are written in, so they stay verbatim. Any length.
// Numbers follow the C library's numeric locale, which every program keeps at "C" (the Qt
// host puts it back after Qt has adopted the user's), so a text reads the same everywhere.
#if defined(__clang__)
__attribute__((format(printf, 1, 2)))
#elif defined(__GNUC__)
// The GNU conversions (%zu, %lld) on every system: MinGW's own printf serves them too.
__attribute__((format(gnu_printf, 1, 2)))
#endif
std::string Format(const char* format, ...);

}  // namespace q318::ui
