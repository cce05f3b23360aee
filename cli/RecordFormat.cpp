#include "cli/RecordFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "link/RecordFields.h"
#include "ui/Format.h"

namespace q318::cli {

namespace {

std::string Number(const link::RecordField& f, const link::ConfigRecord& r)
{
    if (f.Type() != link::FieldType::Float)
        return ui::Format("%lld", static_cast<long long>(f.Number(r)));
    return ui::Format("%.9g", f.Number(r));
}

}  // namespace

std::string DumpText(const link::ConfigRecord& r)
{
    std::string out;
    for (const link::RecordField& f : link::kRecordFields) {
        out += f.name;
        const link::CharacteristicTableArray* table = f.Table(r);
        if (!table) {
            out += " = " + Number(f, r) + "\n";
            continue;
        }
        out += " =";
        for (int v : *table)
            out += " " + std::to_string(v);
        out += "\n";
    }
    return out;
}

std::string DumpJson(const link::ConfigRecord& r)
{
    // Floats keep the 9 significant digits of the text dump: the shortest spelling of that
    // rounded value is what the library writes. JSON has no spelling for a non-number: null.
    nlohmann::ordered_json record;
    for (const link::RecordField& f : link::kRecordFields) {
        if (const link::CharacteristicTableArray* table = f.Table(r))
            record[f.name] = *table;
        else if (f.Type() != link::FieldType::Float)
            record[f.name] = static_cast<long long>(f.Number(r));
        else if (!std::isfinite(f.Number(r)))
            record[f.name] = nullptr;
        else if (const double v = std::strtod(Number(f, r).c_str(), nullptr); v == std::trunc(v) && std::abs(v) < 1e15)
            record[f.name] = static_cast<long long>(v);  // "5", not "5.0", as the text dump
        else
            record[f.name] = v;
    }

    // One member a line, the table on one line, as the text dump reads.
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : record.items()) {
        out += first ? "  " : ",\n  ";
        first = false;
        out += nlohmann::json(key).dump() + ": ";
        if (!value.is_array()) {
            out += value.dump();
            continue;
        }
        out += "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + value[i].dump();
        out += "]";
    }
    out += "\n}\n";
    return out;
}

std::string HexBytes(std::span<const link::byte> bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        out += ui::Format("%02X", bytes[i]);
    }
    return out;
}

}  // namespace q318::cli
