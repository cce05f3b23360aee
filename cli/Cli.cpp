/*
 * Parses a q318cli command line, picks one subcommand from a table, runs it against a fresh
 * document session and turns every outcome into an exit status. Commands() holds one row per
 * command. RunCommand lets each row's define bind that subcommand's options to shared argument
 * state and return a Runner, and the parser's callback keeps the Runner of the subcommand that
 * matched. That Runner gets a Session, which holds the prompter, a real clock and a CQ318conDoc,
 * and works either through the document or through Session::Service for single device exchanges.
 * Boxes are held while the command runs and released once its status is known; Run then reports
 * log entries that were not saved and failed writes to standard output.
 */
#include "cli/Cli.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "cli/Checks.h"
#include "cli/Console.h"
#include "cli/EditCommands.h"
#include "cli/RecordFormat.h"
#include "cli/Simulate.h"
#include "cli/ZeroSpan.h"
#include "document/DeviceLog.h"
#include "document/Q318conDoc.h"
#include "link/PortTable.h"
#include "link/Protocol.h"
#include "link/Result.h"
#include "link/SerialPort.h"
#include "service/Outputsmulation.h"
#include "ui/Clock.h"
#include "ui/StreamPrompter.h"
#include "view/ViewTexts.h"

namespace q318::cli {

namespace {

// Keeps this file's usage status equal to the one the shared command-line parser uses, so a
// malformed command line and a bad value found later end with the same status.
static_assert(kExitUsage == app::kExitUsage);

// A bad value gets its reason and a pointer to the help.
int UsageError(const std::string& why)
{
    // Every usage failure goes to stderr, so stdout only ever carries the output a command asked
    // for.
    std::fprintf(stderr, "q318cli: %s\nTry 'q318cli --help'.\n", why.c_str());
    return kExitUsage;
}

// Parses a whole string as a finite double, or gives nothing; both the output value and --hold use
// it.
std::optional<double> ParseReal(const std::string& s)
{
    // strtod would skip leading whitespace on its own, so " 4" is refused here to keep the check
    // as strict at the front as it is at the end.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // errno is cleared just before the call, so only an ERANGE set by this conversion is seen at
    // the next check.
    const double v = std::strtod(s.c_str(), &end);
    // Trailing text is refused: for "4mA", end points at 'm'. isfinite refuses "inf" and "nan",
    // which strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Parses a base-10 whole number inside lo..hi, with both ends included, or gives nothing. "12.5",
// "0x10" and "1e3" all stop early at a character that is not a digit and are refused; "+7" is
// accepted.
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

// Maps a document outcome to the status the usage text documents: a file problem counts as usage,
// while device, cancel and unavailable outcomes count as device failures.
int ExitFor(document::Outcome o)
{
    switch (o) {
    case document::Outcome::Done: return kExitOk;
    case document::Outcome::FileFailed: return kExitUsage;
    case document::Outcome::DeviceFailed:
    case document::Outcome::Cancelled:
    case document::Outcome::Unavailable: return kExitDevice;
    }
    // Reached only for a value outside the listed enumerators; it is then treated as a device
    // failure.
    return kExitDevice;
}

// Output 2 is wire channel 1, output 1 channel 2.
std::optional<link::byte> ChannelFor(const std::string& output)
{
    // The numbering is crossed: "2" gives wire channel 1 and "1" gives channel 2. Any other text,
    // such as "01", gives nothing and becomes a usage error at the caller.
    if (output == "2")
        return 1;
    if (output == "1")
        return 2;
    return std::nullopt;
}

// What a command runs with: the person at the terminal, real time, a fresh document.
class Session {
public:
    // doc_ takes clock_ by reference, so clock_ must stay declared above doc_; members are built
    // in declaration order.
    explicit Session(ui::Prompter& prompter) : prompter_(prompter), doc_(prompter, clock_) {}

    document::CQ318conDoc& Doc() { return doc_; }

    // Device commands name their port; the document opens it for each exchange.
    void UsePort(const std::string& port) { doc_.PortOverride = port; }

    // Loads FILE into this session's document. Any outcome other than Done is passed to ExitFor by
    // the callers.
    document::Outcome Open(const std::string& file) { return doc_.OpenDocumentFile(file); }

    ui::Prompter& Person() { return prompter_; }

    // A service command the document does not wrap: open the port, run it, close. A command
    // that changes the device names itself in `logAs` and joins the device log.
    int Service(const std::string& what, const std::function<link::Result(link::CComm&)>& command,
                const std::string& logAs = {}, std::span<const link::byte> frame = {},
                const std::function<void(document::DeviceLogEntry&)>& complete = {})
    {
        // Each call builds its own link, so nothing of the port's state carries over from one
        // Service call to the next.
        link::CComm link(prompter_, clock_);
        ui::ProgressScope progress(prompter_, what + " on " + doc_.PortName() + " ...");
        // When the port does not open, the command never runs and lastResult_ keeps whatever it
        // held before. The final error line in RunCommand therefore has nothing new to report for
        // this call.
        if (!doc_.OpenDevicePort(link))
            return kExitDevice;
        // With an empty logAs the exchange runs directly and is not logged. Otherwise RunLogged
        // wraps it, receives the frame, and lets complete fill in the entry before it is saved.
        const link::Result result =
            logAs.empty() ? command(link)
                          : document::RunLogged(prompter_, link, doc_.Record.DeviceType, doc_.PortName(), logAs,
                                                frame, command, complete);
        lastResult_ = result;
        // The port is closed after the result is stored, whether the exchange succeeded or not.
        link.ClosePort();
        return link::Succeeded(result) ? kExitOk : kExitDevice;
    }

    // How the last exchange of Service went, if one took place.
    std::optional<link::Result> LastResult() const { return lastResult_; }

private:
    // Set only by Service; commands that go through the document leave it empty.
    std::optional<link::Result> lastResult_;
    ui::Prompter& prompter_;
    ui::RealClock clock_;
    document::CQ318conDoc doc_;
};

using Runner = std::function<int(Session&)>;

// Decides which heading of the usage text a command is listed under; rows appear in table order
// within each group.
enum class Group { Files, Editing, Device };

// One row per command: the usage line, and how the command declares its arguments to the
// parser. `define` binds the arguments to state of its own and returns what runs the command.
struct Command {
    const char* name;
    const char* synopsis;  // what follows the name in the usage
    const char* summary;   // lines separated by '\n'
    Group group;
    // A plain function pointer, so each row's define must be a lambda without captures. State it
    // needs lives in the shared objects it creates.
    Runner (*define)(CLI::App& command);
};

// The port of a device command, checked as every program checks a port.
void AddPort(CLI::App& c, std::string& port)
{
    // Required: a device command cannot reach the parser's Run outcome without a port.
    c.add_option("--port", port, "COM1..COM4 or a device path")->required()->transform(app::DeviceName());
}

// Commands that work on several ports at once take --port more than once.
void AddPorts(CLI::App& c, std::vector<std::string>& ports)
{
    c.add_option("--port", ports, "COM1..COM4 or a device path; repeat for several devices at once")
        ->required()
        ->transform(app::DeviceName());
}

// Prints the read-back values only when the exchange succeeded and passes rc through unchanged, so
// a failed adjust prints nothing to stdout.
int PrintReadback(int rc, int span, int zero)
{
    if (rc == kExitOk)
        std::printf("SpanReadback = %d\nZeroReadback = %d\n", span, zero);
    return rc;
}

// The same port twice would have two threads fight over one line.
int CheckPorts(const std::vector<std::string>& ports)
{
    // Compares every pair once, so for three ports the pairs (0,1), (0,2) and (1,2) are checked.
    // The first duplicate found is the one reported.
    for (std::size_t i = 0; i < ports.size(); ++i)
        for (std::size_t j = i + 1; j < ports.size(); ++j)
            if (ports[i] == ports[j])
                return UsageError("port " + ports[i] + " is named twice");
    return kExitOk;
}

// Argument state is held by a shared_ptr because the parser writes into its fields by reference
// during parsing, and the Runner, a copyable std::function, reads them later. The object must
// outlive define and keep its address.
template <typename Args>
std::shared_ptr<Args> Make()
{
    return std::make_shared<Args>();
}

// The file and port options of the commands that start by opening one file; port is not bound by
// the file commands in this table.
struct FileArgs {
    std::string file;
    std::string port;
};

// The file commands open FILE in a fresh document first and stop with its outcome when that fails.
Runner OnOpenedFile(std::shared_ptr<FileArgs> a, std::function<int(Session&)> then)
{
    // a and then are captured by value, so the Runner keeps the argument state alive after define
    // has returned.
    return [a, then](Session& s) {
        if (const document::Outcome o = s.Open(a->file); o != document::Outcome::Done)
            return ExitFor(o);
        return then(s);
    };
}

// params, set and trip: the options they share; the document and the dialog do the rest.
Runner DefineEdit(CLI::App& c, EditKind kind)
{
    // EditRequest is shared between the parser and the Runner in the same way as the Make objects.
    auto r = std::make_shared<EditRequest>();
    r->kind = kind;
    c.add_option("FILE.velt", r->file)->required();
    // The options depend on the kind: params takes FILE, --device, --script, --out and --json; set
    // drops --script and adds pairs and --print-script; trip drops --device.
    if (kind != EditKind::Params)
        c.add_option("KEY=VALUE", r->pairs);
    if (kind != EditKind::Trip)
        c.add_option("--device", r->device);
    if (kind != EditKind::Set)
        c.add_option("--script", r->script);
    c.add_option("--out", r->out);
    // disable_flag_override keeps CLI11 from accepting a value such as --json=false for this flag.
    c.add_flag("--json", r->json)->disable_flag_override();
    if (kind != EditKind::Params)
        c.add_flag("--print-script", r->printScript)->disable_flag_override();
    // The Session is not used; RunEdit works from the request alone.
    return [r](Session&) { return RunEdit(*r); };
}

// ---- the commands; a new one is one more row here ----

const std::vector<Command>& Commands()
{
    // Built once, on first use, and shared by both the parser setup and UsageText, so help and
    // parsing always list the same commands.
    static const std::vector<Command> commands = {
        {"new", "OUT.velt [--device q318|hx40b|kvt]", "write a fresh configuration file", Group::Files,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string file;
                 std::string device = "q318";
             };
             auto a = Make<Args>();
             c.add_option("OUT.velt", a->file)->required();
             c.add_option("--device", a->device);
             return [a](Session& s) {
                 // An unknown device is caught only when the command runs, not by the parser, so
                 // it gets the short usage error rather than the whole usage.
                 int type;
                 if (a->device == "q318")
                     type = link::kQ318;
                 else if (a->device == "hx40b")
                     type = link::kHx40b;
                 else if (a->device == "kvt")
                     type = link::kKvt;
                 else
                     return UsageError("unknown device '" + a->device + "' (q318, hx40b or kvt)");
                 document::CQ318conDoc& doc = s.Doc();
                 // The device type is set on the fresh document before it is saved; nothing is
                 // read from disk first.
                 doc.SetDeviceTypeEverywhere(type);
                 return ExitFor(doc.SaveDocumentFile(a->file));
             };
         }},
        {"dump", "FILE.velt [--json]", "print every record member of FILE", Group::Files,
         [](CLI::App& c) -> Runner {
             auto a = Make<FileArgs>();
             // The flag lives in its own shared bool because FileArgs has no field for it and the
             // Runner reads it after parsing.
             auto json = std::make_shared<bool>(false);
             c.add_option("FILE.velt", a->file)->required();
             c.add_flag("--json", *json)->disable_flag_override();
             return OnOpenedFile(a, [json](Session& s) {
                 const std::string text = *json ? DumpJson(s.Doc().Record) : DumpText(s.Doc().Record);
                 std::fputs(text.c_str(), stdout);
                 return kExitOk;
             });
         }},
        {"frame", "FILE.velt", "print the 103-byte 'D' frame written for FILE", Group::Files,
         [](CLI::App& c) -> Runner {
             auto a = Make<FileArgs>();
             c.add_option("FILE.velt", a->file)->required();
             return OnOpenedFile(a, [](Session& s) {
                 const auto frame = link::DownloadFrameFor(s.Doc().Record);
                 std::printf("%s\n", HexBytes(frame).c_str());
                 return kExitOk;
             });
         }},
        {"show", "FILE.velt", "print the texts the configuration view shows", Group::Files,
         [](CLI::App& c) -> Runner {
             auto a = Make<FileArgs>();
             c.add_option("FILE.velt", a->file)->required();
             return OnOpenedFile(a, [](Session& s) {
                 view::TextBuilder builder;
                 std::fputs(view::FormatTextsForCli(builder.Rebuild(s.Doc().Record)).c_str(), stdout);
                 return kExitOk;
             });
         }},
        {"params", "FILE.velt [--device q318|hx40b|kvt] [--script SCRIPT|-] [--out OUT.velt] [--json]",
         "Parameter Settings played by a script", Group::Editing,
         [](CLI::App& c) -> Runner { return DefineEdit(c, EditKind::Params); }},
        {"set", "FILE.velt KEY=VALUE... [--device D] [--out OUT.velt] [--json] [--print-script]",
         "Parameter Settings from KEY=VALUE pairs", Group::Editing,
         [](CLI::App& c) -> Runner { return DefineEdit(c, EditKind::Set); }},
        {"trip", "FILE.velt [KEY=VALUE...] [--script SCRIPT|-] [--out OUT.velt] [--json] [--print-script]",
         "Trip Point from pairs or a script", Group::Editing,
         [](CLI::App& c) -> Runner { return DefineEdit(c, EditKind::Trip); }},
        {"diff", "A.velt B.velt | A.velt --port P [--json]",
         "compare two files, or a file with the device,\nby what the device holds; exit 1 when they differ",
         Group::Files,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string a;
                 std::string b;
                 std::string port;
                 bool json = false;
             };
             auto a = Make<Args>();
             c.add_option("A.velt", a->a)->required();
             c.add_option("B.velt", a->b);
             c.add_option("--port", a->port, "COM1..COM4 or a device path")->transform(app::DeviceName());
             c.add_flag("--json", a->json)->disable_flag_override();
             return [a](Session& s) {
                 // Exactly one of B.velt and --port must be given: both or neither make the two
                 // emptiness tests equal, which is refused.
                 if (a->b.empty() == a->port.empty())
                     return UsageError("diff compares A.velt with either B.velt or the device on --port");
                 return RunDiff(s.Person(), a->a, a->b, a->port, a->json);
             };
         }},
        {"log",
         "[--port P] [--since DATE] [--until DATE] [--outcome ok|failed] [--command NAME] [--file PATH] "
         "[--limit N] [--count | --json | --csv]",
         "print the device log, newest first", Group::Files,
         [](CLI::App& c) -> Runner {
             // Every filter and format option is handed to RunLog as it was parsed; the Session is
             // not used.
             auto a = Make<LogRequest>();
             c.add_flag("--json", a->json)->disable_flag_override();
             c.add_flag("--csv", a->csv, "CSV with a header line")->disable_flag_override();
             c.add_flag("--count", a->count, "print the number of matching entries")->disable_flag_override();
             c.add_option("--port", a->port, "only this port (COMn or a device path)");
             c.add_option("--since", a->since, "only from this UTC date or time on");
             c.add_option("--until", a->until, "only up to this UTC time or to the end of this date");
             c.add_option("--outcome", a->outcome, "only ok entries, or only failed ones");
             c.add_option("--command", a->command, "only this command");
             c.add_option("--file", a->file, "only writes of this configuration file");
             c.add_option("--limit", a->limit, "only the newest N entries");
             return [a](Session&) { return RunLog(*a); };
         }},
        {"write", "FILE.velt --port P [--port P2 ...] [--verify [--json]]",
         "Write Configuration; on several ports at once;\n--verify reads back and prints what did not stick",
         Group::Device,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string file;
                 std::vector<std::string> ports;
                 bool verify = false;
                 bool json = false;
             };
             auto a = Make<Args>();
             c.add_option("FILE.velt", a->file)->required();
             AddPorts(c, a->ports);
             c.add_flag("--verify", a->verify)->disable_flag_override();
             c.add_flag("--json", a->json)->disable_flag_override();
             return [a](Session& s) {
                 if (const int rc = CheckPorts(a->ports); rc != kExitOk)
                     return rc;
                 // Several ports go to RunOnPorts with the file name. --verify is refused there,
                 // so a verified write always has a single port.
                 if (a->ports.size() > 1) {
                     if (a->verify)
                         return UsageError("--verify works on one port at a time");
                     return RunOnPorts("write", a->file, a->ports);
                 }
                 // A verified write goes through RunVerifiedWrite with the person at the terminal,
                 // not through this session's document.
                 if (a->verify)
                     return RunVerifiedWrite(s.Person(), a->file, a->ports[0], a->json);
                 // A plain write opens FILE in the session document first, and only then names the
                 // port the document uses for its exchange.
                 if (const document::Outcome o = s.Open(a->file); o != document::Outcome::Done)
                     return ExitFor(o);
                 s.UsePort(a->ports[0]);
                 return ExitFor(s.Doc().OnWriteConfiguration());
             };
         }},
        {"read", "OUT.velt --port P | --out-dir DIR --port P [--port P2 ...]",
         "Read Configuration; saves OUT (or DIR/PORT.velt)\nwhen it succeeded", Group::Device,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string file;
                 std::string outDir;
                 std::vector<std::string> ports;
             };
             auto a = Make<Args>();
             c.add_option("OUT.velt", a->file);
             c.add_option("--out-dir", a->outDir, "folder for one file per port");
             AddPorts(c, a->ports);
             return [a](Session& s) {
                 if (const int rc = CheckPorts(a->ports); rc != kExitOk)
                     return rc;
                 // Exactly one of OUT.velt and --out-dir must be given, just as diff requires for
                 // its second operand.
                 if (a->file.empty() == a->outDir.empty())
                     return UsageError("read saves into either OUT.velt or --out-dir DIR");
                 // With --out-dir, any number of ports, including one, is read by RunOnPorts into
                 // DIR.
                 if (!a->outDir.empty())
                     return RunOnPorts("read", a->outDir, a->ports);
                 // Without --out-dir there is one file name, so only one port can be read.
                 if (a->ports.size() > 1)
                     return UsageError("several ports need --out-dir DIR");
                 s.UsePort(a->ports[0]);
                 // A target that cannot be written fails before the device spends its time.
                 if (const document::Outcome o = s.Doc().CheckSaveTarget(a->file); o != document::Outcome::Done)
                     return ExitFor(o);
                 // The document is saved only after a read that succeeded, so a failed read leaves
                 // OUT untouched.
                 if (const document::Outcome o = s.Doc().OnReadConfiguration(); o != document::Outcome::Done)
                     return ExitFor(o);
                 return ExitFor(s.Doc().SaveDocumentFile(a->file));
             };
         }},
        {"version", "--port P [--port P2 ...]", "Read Firmware Version", Group::Device,
         [](CLI::App& c) -> Runner {
             auto ports = std::make_shared<std::vector<std::string>>();
             AddPorts(c, *ports);
             return [ports](Session& s) {
                 if (const int rc = CheckPorts(*ports); rc != kExitOk)
                     return rc;
                 // Several ports go to RunOnPorts with no file; one port goes through a single
                 // Service exchange that is not logged.
                 if (ports->size() > 1)
                     return RunOnPorts("version", {}, *ports);
                 s.UsePort(ports->front());
                 return s.Service("Reading firmware version",
                                  [](link::CComm& link) { return link.ReadFirmwareVersion(); });
             };
         }},
        {"relay", "on|off --port P", "switch the alarm relay", Group::Device,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string state;
                 std::string port;
             };
             auto a = Make<Args>();
             c.add_option("on|off", a->state)->required();
             AddPort(c, a->port);
             return [a](Session& s) {
                 if (a->state != "on" && a->state != "off")
                     return UsageError("relay takes on or off, not '" + a->state + "'");
                 s.UsePort(a->port);
                 // The lambda below holds frame by reference; this is sound because Service runs
                 // the exchange before it returns. The same frame is passed again so the log entry
                 // can record it.
                 const link::ServiceFrame frame = link::SetRelayFrame(a->state == "on" ? 1 : 0);
                 return s.Service("Switching the relay " + a->state,
                                  [&frame](link::CComm& link) { return link.SendService(frame); }, "relay " + a->state,
                                  frame);
             };
         }},
        {"output", "1|2 VALUE mA|V --port P", "simulate an output value\n(-35..35 mA, -30..30 V, both included)", Group::Device,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string output;
                 std::string value;
                 std::string unit;
                 std::string port;
             };
             auto a = Make<Args>();
             c.add_option("1|2", a->output)->required();
             c.add_option("VALUE", a->value)->required();
             c.add_option("mA|V", a->unit)->required();
             AddPort(c, a->port);
             return [a](Session& s) {
                 const auto channel = ChannelFor(a->output);
                 if (!channel)
                     return UsageError("output is 1 or 2, not '" + a->output + "'");
                 const auto value = ParseReal(a->value);
                 if (!value)
                     return UsageError("'" + a->value + "' is not a number");
                 if (a->unit != "mA" && a->unit != "V")
                     return UsageError("the unit is mA or V, not '" + a->unit + "'");
                 // 1 selects current (mA) and 0 voltage (V), in the form both the band check and
                 // the frame builder take.
                 const int current = a->unit == "mA" ? 1 : 0;
                 // The Output Simulation dialog's band and its text.
                 const float v = static_cast<float>(*value);
                 if (!service::InOutputBand(v, current))
                     return UsageError(service::OutputBandFor(current).text);
                 s.UsePort(a->port);
                 const link::byte ch = *channel;
                 // The output number for the log is taken from the text again; ChannelFor has
                 // already limited it to "1" or "2".
                 const int output = a->output == "1" ? 1 : 2;
                 // Built from the text as typed, so "output 1 4.0 mA" is logged as "output 1: 4.0
                 // mA" rather than as a reformatted number.
                 const std::string detail = "output " + a->output + ": " + a->value + " " + a->unit;
                 const link::ServiceFrame frame = link::SimulateOutputFrame(v, current, ch);
                 return s.Service(
                     "Simulating output " + a->output, [&frame](link::CComm& link) { return link.SendService(frame); },
                     "simulate-output", frame,
                     [output, detail](document::DeviceLogEntry& e) {
                         e.output = output;
                         e.detail = detail;
                     });
             };
         }},
        {"end-simulation", "--port P", "end simulation and adjustment", Group::Device,
         [](CLI::App& c) -> Runner {
             auto port = std::make_shared<std::string>();
             AddPort(c, *port);
             return [port](Session& s) {
                 s.UsePort(*port);
                 const link::ServiceFrame frame = link::EndSimulationFrame();
                 return s.Service(
                     "Ending simulation", [&frame](link::CComm& link) { return link.SendService(frame); },
                     "end-simulation", frame);
             };
         }},
        {"adjust", "1|2 --span N --zero N [--store] --port P",
         "span/zero correction in counts; prints the\ndevice's read-back", Group::Device,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::string output;
                 std::string span;
                 std::string zero;
                 bool store = false;
                 std::string port;
             };
             auto a = Make<Args>();
             c.add_option("1|2", a->output)->required();
             c.add_option("--span", a->span)->required();
             c.add_option("--zero", a->zero)->required();
             c.add_flag("--store", a->store)->disable_flag_override();
             AddPort(c, a->port);
             return [a](Session& s) {
                 const auto channel = ChannelFor(a->output);
                 if (!channel)
                     return UsageError("output is 1 or 2, not '" + a->output + "'");
                 // The device takes 16-bit corrections; anything wider would be cut without a word.
                 const auto span = ParseInteger(a->span, -32768, 32767);
                 // Both values are parsed before either is checked, and the span error is reported
                 // first when both are bad; "40000" is refused because it lies above 32767.
                 const auto zero = ParseInteger(a->zero, -32768, 32767);
                 if (!span)
                     return UsageError("--span takes a whole number of counts within -32768..32767, not '" +
                                       a->span + "'");
                 if (!zero)
                     return UsageError("--zero takes a whole number of counts within -32768..32767, not '" +
                                       a->zero + "'");
                 s.UsePort(a->port);
                 // store decides both the frame's store byte and whether the exchange is logged.
                 const link::byte store = a->store ? 1 : 0;
                 const link::byte ch = *channel;
                 // Filled inside the exchange from the link's read-back; they stay 0 if the
                 // exchange does not reach that point.
                 int spanBack = 0;
                 int zeroBack = 0;
                 const link::ServiceFrame frame =
                     link::AdjustSpanZeroFrame(static_cast<int>(*span), static_cast<int>(*zero), store, ch);
                 // Captures everything by reference, including spanBack and zeroBack, so the
                 // read-back values are still visible after Service returns.
                 auto adjust = [&](link::CComm& link) {
                     const link::Result result = link.SendService(frame);
                     spanBack = link.SpanReadback;
                     zeroBack = link.ZeroReadback;
                     return result;
                 };
                 // Without --store the trim is sent and read back, but logAs is empty, so nothing
                 // is written to the device log.
                 if (!store) {
                     const int rc = s.Service("Adjusting output " + a->output, adjust);
                     return PrintReadback(rc, spanBack, zeroBack);
                 }
                 // A stored trim is logged with the corrections as found (the device's read-back
                 // before) and as left.
                 std::optional<document::TrimValues> found;
                 // Captured by value in the log callback below, while found and spanBack are
                 // captured by reference and read when the callback runs.
                 const int output = a->output == "1" ? 1 : 2;
                 const int rc = s.Service(
                     "Adjusting output " + a->output,
                     [&](link::CComm& link) {
                         // A zero adjustment with store 0 comes first and only reads back the
                         // corrections the device holds. If it fails, the real adjustment is never
                         // sent and found stays empty.
                         const link::Result before = link.AdjustSpanZero(0, 0, 0, ch);
                         if (!link::Succeeded(before))
                             return before;
                         // The as-found pair is taken from the read-back of that first, zero
                         // exchange.
                         found = document::TrimValues{link.SpanReadback, link.ZeroReadback};
                         return adjust(link);
                     },
                     "store-zero-span", frame,
                     [&](document::DeviceLogEntry& e) {
                         e.output = output;
                         e.detail = "span " + a->span + ", zero " + a->zero;
                         e.asFound = found;
                         // As-left is recorded only when the before values exist and the logged
                         // outcome is "ok", so a failed store never logs values as left.
                         if (found && e.outcome == "ok")
                             e.asLeft = document::TrimValues{spanBack, zeroBack};
                     });
                 return PrintReadback(rc, spanBack, zeroBack);
             };
         }},
        {"simulate", "--port P [out2=VALUE{mA|V}] [out1=VALUE{mA|V}] [relay=on|off] [--hold SECONDS] [--script S|-] [--json]",
         "Output Simulation: drive the outputs, switch the\nrelay, hold (0: until Ctrl+C), then Exit, which\n"
         "always ends the simulation",
         Group::Device,
         [](CLI::App& c) -> Runner {
             struct Args {
                 std::vector<std::string> settings;
                 std::string port;
                 std::string hold;
                 std::string script;
                 bool json = false;
             };
             auto a = Make<Args>();
             c.add_option("SETTING", a->settings, "out2=VALUE{mA|V}, out1=VALUE{mA|V}, relay=on|off");
             AddPort(c, a->port);
             c.add_option("--hold", a->hold, "seconds to hold the outputs before Exit");
             c.add_option("--script", a->script, "dialog script file, or - for stdin");
             c.add_flag("--json", a->json)->disable_flag_override();
             // RunSimulate works from the request alone; the Session is not used.
             return [a](Session&) {
                 SimulateRequest request;
                 request.port = a->port;
                 if (const std::string error = ParseSimulatePairs(a->settings, request); !error.empty())
                     return UsageError(error);
                 // An empty --hold leaves holdSeconds at whatever SimulateRequest sets by default.
                 if (!a->hold.empty()) {
                     const auto hold = ParseReal(a->hold);
                     // Refuses negative values and anything above 86400 × 365 = 31,536,000
                     // seconds; 0 is accepted and, as the summary says, holds until Ctrl+C.
                     if (!hold || *hold < 0 || *hold > 86400.0 * 365)
                         return UsageError("--hold takes a number of seconds, not '" + a->hold + "'");
                     request.holdSeconds = *hold;
                 }
                 if (!a->script.empty())
                     request.script = a->script;
                 request.json = a->json;
                 return RunSimulate(request);
             };
         }},
        {"zero-span", "1|2 --port P [span=X] [zero=Y] [--store] [--script S|-] [--json]",
         "Adjustment Zero/Span on channel 1 (output 2)\nor 2 (output 1): prints the entries read back;\n"
         "types span/zero (mA or V), lets one live send\nhappen, --store stores them; then Exit.\n"
         "Script actions: as params, plus tick, wait MS,\nstep ID +1|-1, exit",
         Group::Device,
         [](CLI::App& c) -> Runner {
             auto a = Make<ZeroSpanArgs>();
             c.add_option("1|2", a->output)->required();
             c.add_option("span=X zero=Y", a->values);
             c.add_flag("--store", a->store)->disable_flag_override();
             c.add_option("--script", a->script, "a file of script actions, or - for stdin");
             c.add_flag("--json", a->json)->disable_flag_override();
             AddPort(c, a->port);
             // Its own person: the session is played on the trim dialog, boxes are counted.
             return [a](Session&) { return ZeroSpanCommand(*a); };
         }},
    };
    return commands;
}

// "  name synopsis" left, the summary from column 43; a left side too wide for that puts
// the summary on the lines below.
void AppendUsageRow(std::string& out, const Command& c)
{
    // A left side of up to 42 characters shares its first row with the summary. "  new OUT.velt
    // [--device q318|hx40b|kvt]" is 40 characters and is padded with 3 spaces to column 43.
    constexpr std::size_t kSummaryColumn = 43;
    std::string left = std::string("  ") + c.name + " " + c.synopsis;
    std::string summary = c.summary;
    std::size_t start = 0;
    bool first = true;
    // Uses <= so an empty summary still produces one row. A summary ending in '\n' produces a last
    // row of padding only.
    while (start <= summary.size()) {
        // When no '\n' remains, find returns npos, and min clamps it to the end of the summary.
        const std::size_t end = std::min(summary.find('\n', start), summary.size());
        const std::string line = summary.substr(start, end - start);
        // One more than the width is required so that at least one space separates the synopsis
        // from the summary. A wider left side such as write's is printed alone on its own line.
        if (first && left.size() + 1 > kSummaryColumn) {
            out += left + "\n";
            left.clear();
        }
        // Only the first summary line carries the name; each later line starts with padding up to
        // column 43.
        std::string row = first ? left : std::string();
        // Never cuts text: a left side longer than 42 was moved to its own line above, so row here
        // is at most 42 characters.
        row.resize(kSummaryColumn, ' ');
        out += row + line + "\n";
        first = false;
        // Steps past the '\n'. At the end, start becomes size + 1, which stops the loop.
        start = end + 1;
    }
}

}  // namespace

std::string UsageText()
{
    // The groups are printed in a fixed order, Files, Editing and Device, whatever the order of
    // the rows in the table.
    std::string out = "usage: q318cli COMMAND [ARGUMENTS] [OPTIONS]\n"
                      "       q318cli --help | --version\n"
                      "\nFiles:\n";
    for (const Command& c : Commands())
        if (c.group == Group::Files)
            AppendUsageRow(out, c);
    out += "\nEditing (the application's own dialogs, played by control id):\n";
    for (const Command& c : Commands())
        if (c.group == Group::Editing)
            AppendUsageRow(out, c);
    out += "  script lines: select ID N, select-text ID TEXT, click ID, type ID TEXT, ok, cancel, show\n"
           "  set keys: input connection sensor out2 direction out1 characteristic mains\n"
           "            open-circuit relay lowest-tap low high reference lead sensors out2-min\n"
           "            out2-max out2-startup out2-open out1-min out1-max out1-startup out1-open\n"
           "            highest-tap\n"
           "  trip keys: type=none|low|high relay=energized|deenergized led=on|off point\n"
           "             hysteresis on-delay off-delay\n";
    // The 1200 ms wait is stated in the help text only; the wait itself happens inside the link
    // code.
    out += "\nDevice (each opens the port, waits 1200 ms, exchanges, closes):\n";
    for (const Command& c : Commands())
        if (c.group == Group::Device)
            AppendUsageRow(out, c);
    // Windows names every port COMn; elsewhere the four COM names stand for device paths.
    out += link::HighestComNumber() > link::PortTable::kPorts
               ? "\nP is a COM port, COM1..COM" + std::to_string(link::HighestComNumber()) + ", or a device path.\n"
               : std::string("\nP is COM1..COM4 (mapped by Q318_COM1..Q318_COM4, default /dev/ttyS0..3) or a device "
                             "path.\n");
    // The status meanings listed here match ExitFor: 1 is the device status and 2 the usage
    // status.
    out += "Messages go to stderr as 'error: ' or 'note: ' lines.\n"
           "Exit status: 0 done, 1 the port, link or device failed or refused (editing: the dialog\n"
           "was cancelled, refused its input or is not available), 2 usage, file error or a script\n"
           "line the dialog cannot take.\n";
    return out;
}

namespace {

int RunCommand(const std::vector<std::string>& args)
{
    // Built anew on each call, so every run gets fresh argument objects from the define functions.
    CLI::App parser("q318cli", "q318cli");
    app::AddStandardOptions(parser, "q318cli");
    // Exactly one subcommand must be given; anything else comes back as a usage error from
    // ParseArguments.
    parser.require_subcommand(1);
    Runner chosen;
    std::string chosenName;
    // Every row's define runs before parsing, so each subcommand has its options bound even though
    // only one will run.
    for (const Command& c : Commands()) {
        CLI::App* sub = parser.add_subcommand(c.name, c.summary);
        Runner run = c.define(*sub);
        // CLI11 calls only the matched subcommand's callback, so chosen ends up holding that one
        // Runner. The name is kept for the final error line.
        sub->callback([&chosen, &chosenName, run, name = c.name] {
            chosen = run;
            chosenName = name;
        });
    }

    // Options are written into the shared argument objects during this call, which is why the
    // Runners can read them later.
    const app::ParseResult parsed = app::ParseArguments(parser, args);
    switch (parsed.outcome) {
    case app::Parsed::Help: std::fputs(UsageText().c_str(), stdout); return kExitOk;
    case app::Parsed::Version: std::printf("%s\n", parsed.text.c_str()); return kExitOk;
    case app::Parsed::UsageError:
        // A command line of the wrong shape gets the whole usage.
        std::fprintf(stderr, "q318cli: %s\n\n%s", parsed.text.c_str(), UsageText().c_str());
        return kExitUsage;
    case app::Parsed::Run: break;
    }
    // Kept in case Run is returned without a subcommand callback having fired.
    if (!chosen)
        return UsageError("no command given");

    // The port table is loaded only once parsing has succeeded, before any command opens a port.
    link::PortTable::Global().LoadFromEnvironment();
    // Boxes go to stderr; whether stderr is a terminal is passed on to the prompter.
    ui::StreamPrompter prompter(std::cerr, StderrIsTerminal());
    // Whether a box reports a failure is known only when the command has ended: then every
    // box of a failed command is an error, whatever its icon.
    prompter.Hold();
    // The session, and with it its document and clock, lives only for this one command.
    Session session(prompter);
    const int rc = chosen(session);
    // Passes whether the command failed, which decides how the held boxes are reported.
    prompter.Release(rc != kExitOk);
    // A device that answered something other than its reply shows no box; say why here.
    if (rc != kExitOk && prompter.BoxesShown() == 0)
        if (const auto result = session.LastResult(); result && !link::Succeeded(*result))
            std::cerr << "error: " << chosenName << " failed: " << link::Describe(*result) << '\n';
    // The command's status is returned unchanged; Run may still replace it if stdout fails.
    return rc;
}

}  // namespace

int Run(const std::vector<std::string>& args)
{
    // Runs after the session has been destroyed, so everything the command logged has already been
    // handed to the process-wide device log.
    const int rc = RunCommand(args);
    // Entries that reached neither the log nor its JSON-lines file end on stderr, whole,
    // rather than with the program.
    for (const auto& entry : document::ProcessDeviceLog().Unsaved())
        std::cerr << "error: not in the device log: " << document::ToJsonLine(entry);
    // Output that did not arrive is a failure, as with the standard tools (a full disk, a
    // closed pipe).
    errno = 0;
    // errno was cleared just before, so an errno seen here comes from the flush. ferror also
    // catches earlier writes to stdout that failed without fflush itself failing.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // ferror can be set while errno stays 0; EIO then stands in as the reason shown.
        const int err = errno != 0 ? errno : EIO;
        std::cerr << "error: cannot write to standard output: " << std::strerror(err) << '\n';
        // A failed write to stdout ends with the usage status even when the command itself
        // succeeded.
        return kExitUsage;
    }
    return rc;
}

}  // namespace q318::cli
