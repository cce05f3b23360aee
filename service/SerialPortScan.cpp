/*
 * Lists serial devices under a device directory without throwing. It first collects the by-id
 * links under serial/by-id. Then it collects the ttyUSB, ttyACM and ttyS nodes with numeric
 * suffixes, in that prefix order, numerically within each prefix. Both passes share a set of
 * canonical paths, so a node already reached through a by-id link is skipped. Filesystem errors
 * end a directory's listing or drop an entry rather than propagate.
 */
#include "service/SerialPortScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace q318::service {

namespace fs = std::filesystem;

namespace {

// Directory entries, sorted; empty when the directory is missing or unreadable.
std::vector<fs::directory_entry> Entries(const fs::path& dir)
{
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // increment(ec) stops the loop on a read error, keeping the entries gathered so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        out.push_back(*it);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    return out;
}

// The trailing number of a node name, so ttyS2 comes before ttyS10; -1 when there is none.
long TrailingNumber(const std::string& name, std::size_t prefixLength)
{
    // Suffixes longer than six digits are refused, so n stays small. "ttyS" with prefix 4 gives
    // -1, and "ttyS10" gives 10.
    if (name.size() <= prefixLength || name.size() - prefixLength > 6)
        return -1;
    long n = 0;
    for (std::size_t i = prefixLength; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::string Canonical(const fs::path& p)
{
    std::error_code ec;
    const fs::path c = fs::canonical(p, ec);
    return ec ? std::string{} : c.string();
}

bool IsPresent(const fs::directory_entry& e)
{
    std::error_code ec;
    const fs::file_status s = fs::status(e.path(), ec);  // follows links: a dangling one is absent
    return !ec && fs::exists(s) && !fs::is_directory(s);
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir)
{
    std::vector<SerialPortEntry> ports;
    std::set<std::string> reached;  // canonical nodes already listed

    for (const auto& e : Entries(fs::path(devDir) / "serial" / "by-id")) {
        if (!IsPresent(e))
            continue;
        const std::string target = Canonical(e.path());
        // A link whose target cannot be resolved, or whose target an earlier link reached, is
        // skipped.
        if (target.empty() || !reached.insert(target).second)
            continue;
        const std::string node = fs::path(target).filename().string();
        ports.push_back({e.path().string(), e.path().filename().string() + " (" + node + ")"});
    }

    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        const std::string pre(prefix);
        std::vector<std::pair<long, fs::directory_entry>> nodes;
        for (const auto& e : Entries(devDir)) {
            const std::string name = e.path().filename().string();
            if (name.compare(0, pre.size(), pre) != 0)
                continue;
            const long n = TrailingNumber(name, pre.size());
            if (n >= 0 && IsPresent(e))
                nodes.emplace_back(n, e);
        }
        // Number order replaces the path order that Entries returned.
        std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [n, e] : nodes) {
            const std::string canonical = Canonical(e.path());
            // Unlike in the by-id pass, a node whose canonical path cannot be computed is still
            // listed.
            if (!canonical.empty() && !reached.insert(canonical).second)
                continue;
            ports.push_back({e.path().string(), e.path().string()});
        }
    }
    return ports;
}

}  // namespace q318::service
