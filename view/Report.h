#pragma once
#include <string>
#include <variant>
#include <vector>

#include "view/ViewTexts.h"

// The printed configuration report as a list of draw operations, in device units of the
// printer (origin at the top-left of the printable area, y downwards, nothing scaled). A host
// replays the list on a printer, a preview or a PDF.
namespace q318::view {

// Select a new font. Height is the character cell height in device units (a positive font
// height); no italic, underline or strike-out, ANSI character set, default pitch and quality.
struct FontOp {
    std::string face;
    int height;
    int weight;  // 100..900, 400 normal, 700 bold

    bool operator==(const FontOp&) const = default;
};

// Select a solid pen.
struct PenOp {
    int width;
    unsigned rgb;  // 0x00RRGGBB

    bool operator==(const PenOp&) const = default;
};

// Draw a text with its top-left corner at (x, y) in the current font.
struct TextOp {
    int x, y;
    std::string text;

    bool operator==(const TextOp&) const = default;
};

// Draw a line from (x1, y1) to (x2, y2) with the current pen.
struct LineOp {
    int x1, y1, x2, y2;

    bool operator==(const LineOp&) const = default;
};

using DrawOp = std::variant<FontOp, PenOp, TextOp, LineOp>;

// The whole one-page report from the view's display texts. Labels missing from the list
// print as empty texts.
std::vector<DrawOp> BuildReport(const DisplayTexts& texts);

struct PageSize {
    int width;        // device units
    int height;
    int unitsPerInch;
};

// The page the layout was made for: the printable area of a US Letter sheet at 600 dpi with
// quarter-inch margins, 8 x 10.5 inches. The rules span x 100..4800, exactly its width, and
// the last row (y 5510 plus a 110 high line) ends well inside its height. A host rendering to
// a preview or a PDF uses this page; on a real printer it uses the printer's own units and,
// like the original, scales nothing.
PageSize ReportPageSize();

}  // namespace q318::view
