#include "cli/Cli.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

#include "cli/CliPrompter.h"
#include "cli/RecordFormat.h"
#include "cli/ZeroSpan.h"
#include "document/Q318conDoc.h"
#include "view/ViewTexts.h"
#include "link/PortTable.h"
#include "link/Protocol.h"
#include "ui/Clock.h"

namespace q318::cli {

const char* UsageText()
{
    return "usage: q318cli COMMAND [ARGUMENTS] [OPTIONS]\n"
           "\n"
           "Files:\n"
           "  new OUT.velt [--device q318|hx40b|kvt]   write a fresh configuration file\n"
           "  dump FILE.velt [--json]                  print every record member of FILE\n"
           "  frame FILE.velt                          print the 103-byte 'D' frame written for FILE\n"
           "  show FILE.velt                           print the texts the configuration view shows\n"
           "\n"
           "Device (each opens the port, waits 1200 ms, exchanges, closes):\n"
           "  write FILE.velt --port P                 Write Configuration\n"
           "  read OUT.velt --port P                   Read Configuration; saves OUT when it succeeded\n"
           "  version --port P                         Read Firmware Version\n"
           "  relay on|off --port P                    switch the alarm relay\n"
           "  output 1|2 VALUE mA|V --port P           simulate an output value\n"
           "                                           (-35..35 mA, -30..30 V)\n"
           "  end-simulation --port P                  end simulation and adjustment\n"
           "  adjust 1|2 --span N --zero N [--store] --port P\n"
           "                                           span/zero correction in counts; prints the\n"
           "                                           device's read-back\n"
           "  zero-span 1|2 --port P [span=X] [zero=Y] [--store] [--script S|-] [--json]\n"
           "                                           Adjustment Zero/Span on channel 1 (output 2)\n"
           "                                           or 2 (output 1): prints the entries read back;\n"
           "                                           types span/zero (mA or V), lets one live send\n"
           "                                           happen, --store stores them; then Exit.\n"
           "                                           Script actions: type ID TEXT, click ID, enter,\n"
           "                                           tick, wait MS, step ID +1|-1, exit, snapshot\n"
           "\n"
           "P is COM1..COM4 (mapped by Q318_COM1..Q318_COM4, default /dev/ttyS0..3) or a device path.\n"
           "Messages go to stderr as 'error: ' or 'note: ' lines.\n"
           "Exit status: 0 done, 1 the port, link or device failed or refused, 2 usage or file error.\n";
}

namespace {

struct CommandSpec {
    const char* name;
    int positionals;
    std::set<std::string> valueOptions;
    std::set<std::string> flagOptions;
    std::set<std::string> required;
};

const std::vector<CommandSpec>& Commands()
{
    static const std::vector<CommandSpec> commands = {
        {"new", 1, {"--device"}, {}, {}},
        {"dump", 1, {}, {"--json"}, {}},
        {"frame", 1, {}, {}, {}},
        {"show", 1, {}, {}, {}},
        {"write", 1, {"--port"}, {}, {"--port"}},
        {"read", 1, {"--port"}, {}, {"--port"}},
        {"version", 0, {"--port"}, {}, {"--port"}},
        {"relay", 1, {"--port"}, {}, {"--port"}},
        {"output", 3, {"--port"}, {}, {"--port"}},
        {"end-simulation", 0, {"--port"}, {}, {"--port"}},
        {"adjust", 1, {"--port", "--span", "--zero"}, {"--store"}, {"--port", "--span", "--zero"}},
    };
    return commands;
}

struct Parsed {
    const CommandSpec* spec = nullptr;
    std::vector<std::string> positionals;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

// A command line of the wrong shape gets the whole usage; a bad value only its reason.
int UsageError(const std::string& why, bool withUsage = false)
{
    if (withUsage)
        std::fprintf(stderr, "q318cli: %s\n\n%s", why.c_str(), UsageText());
    else
        std::fprintf(stderr, "q318cli: %s\nTry 'q318cli --help'.\n", why.c_str());
    return kExitUsage;
}

// A leading '-' followed by a digit or a point is a negative number, not an option.
bool LooksLikeOption(const std::string& a)
{
    if (a.size() < 2 || a[0] != '-')
        return false;
    return !(std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
}

// Returns an error text, empty when the arguments fit the command.
std::string Parse(const std::vector<std::string>& args, Parsed& p)
{
    for (const CommandSpec& c : Commands())
        if (args[0] == c.name)
            p.spec = &c;
    if (!p.spec)
        return "unknown command '" + args[0] + "'";
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || !LooksLikeOption(a)) {
            p.positionals.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a;
        std::optional<std::string> value;
        if (const auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        if (p.spec->flagOptions.count(name)) {
            if (value)
                return "option " + name + " takes no value";
            p.flags.insert(name);
        } else if (p.spec->valueOptions.count(name)) {
            if (!value) {
                if (i + 1 >= args.size())
                    return "option " + name + " needs a value";
                value = args[++i];
            }
            if (p.values.count(name))
                return "option " + name + " given twice";
            p.values[name] = *value;
        } else {
            return "unknown option '" + name + "' for " + p.spec->name;
        }
    }
    if (static_cast<int>(p.positionals.size()) != p.spec->positionals)
        return std::string(p.spec->name) + " takes " + std::to_string(p.spec->positionals) + " argument" +
               (p.spec->positionals == 1 ? "" : "s") + ", got " + std::to_string(p.positionals.size());
    for (const std::string& r : p.spec->required)
        if (!p.values.count(r))
            return std::string(p.spec->name) + " needs " + r;
    return {};
}

std::optional<double> ParseReal(const std::string& s)
{
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long> ParseInteger(const std::string& s, long lo, long hi)
{
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// COM1..COM4, or anything else that is not a COM name, taken as a device path.
bool ValidPort(const std::string& p)
{
    if (p.empty())
        return false;
    const bool comLike = p.size() >= 3 && std::toupper(static_cast<unsigned char>(p[0])) == 'C' &&
                         std::toupper(static_cast<unsigned char>(p[1])) == 'O' &&
                         std::toupper(static_cast<unsigned char>(p[2])) == 'M' && p.find('/') == std::string::npos;
    if (!comLike)
        return true;
    const int n = link::PortTable::ComNumber(p);
    return n >= 1 && n <= link::PortTable::kPorts;
}

int ExitFor(document::Outcome o)
{
    switch (o) {
    case document::Outcome::Done: return kExitOk;
    case document::Outcome::FileFailed: return kExitUsage;
    case document::Outcome::DeviceFailed:
    case document::Outcome::Cancelled: return kExitDevice;
    }
    return kExitDevice;
}

// Progress for the service commands, which the document does not wrap.
class ProgressLine {
public:
    ProgressLine(ui::Prompter& p, const std::string& text) : p_(p) { p_.Progress(text); }
    ~ProgressLine() { p_.Progress({}); }

private:
    ui::Prompter& p_;
};

class Runner {
public:
    Runner(const Parsed& p, CliPrompter& prompter) : p_(p), prompter_(prompter), doc_(prompter, clock_) {}

    int Run()
    {
        const std::string name = p_.spec->name;
        if (p_.values.count("--port")) {
            const std::string& port = p_.values.at("--port");
            if (!ValidPort(port))
                return UsageError("port '" + port + "' is neither COM1..COM4 nor a device path");
            doc_.PortOverride = port;
        }
        if (name == "new")
            return New();
        if (name == "dump" || name == "frame" || name == "show" || name == "write") {
            if (const document::Outcome o = doc_.OpenDocumentFile(p_.positionals[0]); o != document::Outcome::Done)
                return ExitFor(o);
            if (name == "dump") {
                const std::string text = p_.flags.count("--json") ? DumpJson(doc_.Comm) : DumpText(doc_.Comm);
                std::fputs(text.c_str(), stdout);
                return kExitOk;
            }
            if (name == "show") {
                // The view writes back into what it shows; the loaded file stays as it was.
                link::ConfigRecord shown = doc_.Comm;
                view::TextBuilder builder;
                std::fputs(view::FormatTextsForCli(builder.Rebuild(shown)).c_str(), stdout);
                return kExitOk;
            }
            if (name == "frame") {
                const link::ConfigRecord& r = doc_.Comm;
                const auto frame = link::BuildDownloadFrame(link::DownloadSnapshot(r), r.DeviceType, r.CharacteristicTable);
                std::printf("%s\n", HexBytes(frame).c_str());
                return kExitOk;
            }
            return ExitFor(doc_.OnWriteConfiguration());
        }
        if (name == "read") {
            const document::Outcome o = doc_.OnReadConfiguration();
            if (o != document::Outcome::Done)
                return ExitFor(o);
            return ExitFor(doc_.SaveDocumentFile(p_.positionals[0]));
        }
        if (name == "version")
            return ExitFor(doc_.OnReadFirmwareVersion());
        if (name == "relay")
            return Relay();
        if (name == "output")
            return Output();
        if (name == "end-simulation")
            return Service("Ending simulation", [](link::CComm& link) { return link.EndSimulation(); });
        if (name == "adjust")
            return Adjust();
        return UsageError("unknown command '" + name + "'");
    }

private:
    int New()
    {
        int type = link::kQ318;
        if (p_.values.count("--device")) {
            const std::string& d = p_.values.at("--device");
            if (d == "q318")
                type = link::kQ318;
            else if (d == "hx40b")
                type = link::kHx40b;
            else if (d == "kvt")
                type = link::kKvt;
            else
                return UsageError("unknown device '" + d + "' (q318, hx40b or kvt)");
        }
        doc_.Comm.DeviceType = type;
        doc_.DeviceSelct.DeviceType = type;
        doc_.ConfigPar.DeviceType = type;
        return ExitFor(doc_.SaveDocumentFile(p_.positionals[0]));
    }

    // Output 2 is wire channel 1, output 1 channel 2.
    static std::optional<link::byte> ChannelFor(const std::string& output)
    {
        if (output == "2")
            return 1;
        if (output == "1")
            return 2;
        return std::nullopt;
    }

    template <typename F>
    int Service(const std::string& what, F command)
    {
        link::CComm link(prompter_, clock_);
        ProgressLine progress(prompter_, what + " on " + doc_.PortName() + " ...");
        if (!doc_.OpenDevicePort(link))
            return kExitDevice;
        const link::Result result = command(link);
        link.ClosePort();
        return link::Succeeded(result) ? kExitOk : kExitDevice;
    }

    int Relay()
    {
        const std::string& state = p_.positionals[0];
        if (state != "on" && state != "off")
            return UsageError("relay takes on or off, not '" + state + "'");
        const link::byte on = state == "on" ? 1 : 0;
        return Service("Switching the relay " + state, [on](link::CComm& link) { return link.SetRelay(on); });
    }

    int Output()
    {
        const auto channel = ChannelFor(p_.positionals[0]);
        if (!channel)
            return UsageError("output is 1 or 2, not '" + p_.positionals[0] + "'");
        const auto value = ParseReal(p_.positionals[1]);
        if (!value)
            return UsageError("'" + p_.positionals[1] + "' is not a number");
        const std::string& unit = p_.positionals[2];
        int current;
        if (unit == "mA") {
            current = 1;
            if (*value < -35.0 || *value > 35.0)
                return UsageError("a current must lie within -35..35 mA");
        } else if (unit == "V") {
            current = 0;
            if (*value < -30.0 || *value > 30.0)
                return UsageError("a voltage must lie within -30..30 V");
        } else {
            return UsageError("the unit is mA or V, not '" + unit + "'");
        }
        const float v = static_cast<float>(*value);
        const link::byte ch = *channel;
        return Service("Simulating output " + p_.positionals[0],
                       [v, current, ch](link::CComm& link) { return link.SimulateOutput(v, current, ch); });
    }

    int Adjust()
    {
        const auto channel = ChannelFor(p_.positionals[0]);
        if (!channel)
            return UsageError("output is 1 or 2, not '" + p_.positionals[0] + "'");
        // The device takes 16-bit corrections; anything wider would be cut without a word.
        const auto span = ParseInteger(p_.values.at("--span"), -32768, 32767);
        const auto zero = ParseInteger(p_.values.at("--zero"), -32768, 32767);
        if (!span)
            return UsageError("--span takes a whole number of counts within -32768..32767, not '" +
                              p_.values.at("--span") + "'");
        if (!zero)
            return UsageError("--zero takes a whole number of counts within -32768..32767, not '" +
                              p_.values.at("--zero") + "'");
        const link::byte store = p_.flags.count("--store") ? 1 : 0;
        const link::byte ch = *channel;
        int spanBack = 0;
        int zeroBack = 0;
        const int rc = Service("Adjusting output " + p_.positionals[0], [&](link::CComm& link) {
            const link::Result result =
                link.AdjustSpanZero(static_cast<int>(*span), static_cast<int>(*zero), store, ch);
            spanBack = link.SpanReadback;
            zeroBack = link.ZeroReadback;
            return result;
        });
        if (rc == kExitOk)
            std::printf("SpanReadback = %d\nZeroReadback = %d\n", spanBack, zeroBack);
        return rc;
    }

    const Parsed& p_;
    CliPrompter& prompter_;
    ui::RealClock clock_;
    document::CQ318conDoc doc_;
};

}  // namespace

int Run(const std::vector<std::string>& args)
{
    if (args.empty())
        return UsageError("no command given", true);
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (a == "--help" || a == "-h") {
            std::fputs(UsageText(), stdout);
            return kExitOk;
        }
    }
    if (args[0] == "zero-span")
        return ZeroSpanCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    Parsed parsed;
    if (const std::string error = Parse(args, parsed); !error.empty())
        return UsageError(error, true);
    link::PortTable::Global().LoadFromEnvironment();
    CliPrompter prompter(stderr, ::isatty(STDERR_FILENO) == 1);
    Runner runner(parsed, prompter);
    return runner.Run();
}

}  // namespace q318::cli
