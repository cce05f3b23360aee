/*
 * Runs the document's output simulation from the command line. ParseSimulatePairs turns KEY=VALUE
 * settings into a request, and RunSimulate starts the document's session. The prompter's RunModal
 * then plays the dialog the document opens: it drives OUT2, OUT1 and the relay, plays an optional
 * script, holds, and finally leaves through Cancel. Every message box is kept for the JSON report,
 * beside snapshots the script asks for. The exit status comes from whether a script line was
 * impossible, whether the dialog was left, whether Ctrl+C cut it short, and the document's
 * outcome.
 */
#include "cli/Simulate.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <thread>

#include "cli/Console.h"
#include "cli/DialogScript.h"
#include "cli/Interrupt.h"
#include "document/Q318conDoc.h"
#include "link/PortTable.h"
#include "service/Outputsmulation.h"
#include "ui/Clock.h"
#include "ui/Format.h"
#include "ui/StreamPrompter.h"

namespace q318::cli {

namespace {

using namespace service::outsim;

// The person at the terminal, who also keeps every box for the JSON report and plays the
// dialog the document opens.
class SessionPrompter : public ui::StreamPrompter {
public:
    // Boxes go to stderr, leaving stdout for snapshots and the report.
    explicit SessionPrompter(bool json) : ui::StreamPrompter(std::cerr, StderrIsTerminal()), json_(json) {}

    ui::Answer Show(const ui::MessageBox& box) override
    {
        boxes_.push_back(box);
        if (!json_)
            return ui::StreamPrompter::Show(box);
        // In JSON mode nobody is asked: an OK-only box counts as OK, and any other box is answered
        // Cancel.
        return box.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    // Without a play function the dialog is cancelled at once.
    int RunModal(ui::Dialog& dialog) override { return play ? play(dialog) : ui::kIdCancel; }

    std::function<int(ui::Dialog&)> play;
    const std::vector<ui::MessageBox>& Boxes() const { return boxes_; }

private:
    bool json_;
    std::vector<ui::MessageBox> boxes_;
};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string ParseSimulatePairs(const std::vector<std::string>& pairs, SimulateRequest& request)
{
    for (const std::string& pair : pairs) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos)
            return "'" + pair + "' is not KEY=VALUE";
        const std::string key = Lower(pair.substr(0, eq));
        const std::string value = pair.substr(eq + 1);
        if (key == "out2" || key == "out1") {
            // Each output may be given once; a second out2 is refused rather than overwriting the
            // first.
            auto& slot = key == "out2" ? request.out2 : request.out1;
            if (slot)
                return key + " given twice";
            SimulateRequest::Drive drive;
            // The unit is matched case-sensitively: "12mA" drives current with value "12", and
            // "5V" drives voltage with value "5"; "12ma" is refused.
            if (EndsWith(value, "mA")) {
                drive.value = value.substr(0, value.size() - 2);
            } else if (EndsWith(value, "V")) {
                drive.value = value.substr(0, value.size() - 1);
                drive.voltage = true;
            } else {
                return key + " takes a value with its unit, mA or V (for example " + key + "=12mA), not '" + value +
                       "'";
            }
            // A bare "mA" or "V" leaves nothing before the unit.
            if (drive.value.empty())
                return key + " takes a value before its unit, not '" + value + "'";
            slot = drive;
        } else if (key == "relay") {
            if (request.relayOn)
                return "relay given twice";
            const std::string v = Lower(value);
            if (v != "on" && v != "off")
                return "relay takes on or off, not '" + value + "'";
            request.relayOn = v == "on";
        } else {
            // The message echoes the key as typed, not lowered.
            return "unknown setting '" + pair.substr(0, eq) + "' (out2, out1 or relay)";
        }
    }
    return {};
}

int RunSimulate(const SimulateRequest& request)
{
    std::vector<ScriptAction> actions;
    if (request.script) {
        std::string error;
        const auto text = ReadScriptText(*request.script, &error);
        // A read failure skips parsing; either way error holds the message for stderr.
        const auto parsed = text ? ParseScript(*text, &error) : std::nullopt;
        if (!parsed) {
            std::fprintf(stderr, "q318cli: %s\n", error.c_str());
            return 2;
        }
        actions = *parsed;
    }

    link::PortTable::Global().LoadFromEnvironment();
    // From here until RunSimulate returns, an interrupt only raises the flag that the session
    // below polls.
    InterruptScope interrupt;
    SessionPrompter prompter(request.json);
    ui::RealClock clock;
    document::CQ318conDoc doc(prompter, clock);
    doc.PortOverride = request.port;

    nlohmann::ordered_json snapshots = nlohmann::ordered_json::array();
    const ScriptAction* impossible = nullptr;
    bool exited = false;
    bool cutShort = false;

    prompter.play = [&](ui::Dialog& dialog) {
        ui::DialogDriver d(dialog, prompter);
        // If the dialog does not open, its result is returned with nothing driven.
        if (!d.Open())
            return d.Result();
        // Relies on the document passing its COutputsmulation here, so SessionFailed can be read.
        auto& simulation = static_cast<service::COutputsmulation&>(dialog);
        const auto going = [&] { return d.IsOpen() && !simulation.SessionFailed && !InterruptScope::Raised(); };
        // An action left out because of Ctrl+C cuts the session short; one under way finishes.
        const auto skipped = [&] {
            if (InterruptScope::Raised())
                cutShort = true;
            return !going();
        };

        // The pairs stop at the first failure; the session still leaves through Exit.
        const auto drive = [&](const std::optional<SimulateRequest::Drive>& out, int voltageBox, int valueBox,
                               int button) {
            // An output left out of the request is skipped; a stopped session skips it too.
            if (!out || skipped())
                return;
            // Voltage mode is clicked before the value is typed, then the drive button applies it.
            if (out->voltage)
                d.Click(voltageBox);
            d.Type(valueBox, out->value);
            d.Click(button);
        };
        // The order is fixed, OUT2, then OUT1, then the relay, whatever order the pairs were typed
        // in.
        drive(request.out2, kOut2Voltage, kOut2Value, kOut2Drive);
        drive(request.out1, kOut1Voltage, kOut1Value, kOut1Drive);
        if (request.relayOn && !skipped())
            d.Click(*request.relayOn ? kRelayOn : kRelayOff);

        // In JSON mode each snapshot the script asks for goes into the report; otherwise it is
        // printed to stdout at once.
        if (!actions.empty() && d.IsOpen()) {
            ScriptHost host;
            host.wait = [](int ms) { return InterruptScope::Wait(ms); };
            host.interrupted = [] { return InterruptScope::Raised(); };
            host.show = [&] {
                if (request.json)
                    snapshots.push_back(SnapshotJson(dialog));
                else
                    std::fputs(SnapshotLines(dialog).c_str(), stdout);
            };
            const ScriptEnd end = PlayScript(d, actions, host, &impossible);
            if (end == ScriptEnd::Interrupted)
                cutShort = true;
            // Counts as exited only when the whole script played, the dialog closed, and the last
            // action was Exit or Cancel.
            if (end == ScriptEnd::Played && !d.IsOpen() &&
                (actions.back().kind == ScriptAction::Kind::Exit || actions.back().kind == ScriptAction::Kind::Cancel))
                exited = true;
            if (end == ScriptEnd::NotPossible)
                std::fprintf(stderr, "error: script line %d: %s: not possible\n", impossible->lineNumber,
                             impossible->line.c_str());
        }

        // There is no hold after an impossible script line. For example, 2.5 seconds waits 2500
        // ms; a zero or negative hold waits for Ctrl+C only when stdin is a terminal, and is
        // skipped otherwise.
        if (request.holdSeconds && going() && !impossible) {
            const double seconds = *request.holdSeconds;
            if (seconds > 0) {
                prompter.Progress(ui::Format("Holding the outputs for %g s (Ctrl+C ends it) ...", seconds));
                InterruptScope::Wait(static_cast<std::int64_t>(seconds * 1000.0));
            } else if (StdinIsTerminal()) {
                prompter.Progress("Holding the outputs until Ctrl+C ...");
                InterruptScope::Wait(-1);
            }
            // Clears the progress line.
            prompter.Progress({});
        }

        // Any path that left the dialog open ends here with Cancel, which counts as exiting only
        // if the dialog then closes.
        if (d.IsOpen()) {
            d.Click(ui::kIdCancel);
            exited = !d.IsOpen();
        }
        return d.Result();
    };

    const document::Outcome outcome = doc.OnOutputSimulation();

    int status = 0;
    const char* result = "ok";
    // Checked in priority order: an impossible line gives 2, a dialog not left gives 1 with
    // "error", and an interrupt gives 1 with "cancelled".
    if (impossible) {
        status = 2;
        result = "error";
    } else if (!exited) {
        status = 1;
        result = "error";
    } else if (cutShort) {
        status = 1;
        result = "cancelled";
    }
    // A run that is otherwise clean still exits 1 when the document does not report Done, while
    // the report's result stays "ok".
    if (status == 0 && outcome != document::Outcome::Done)
        status = 1;

    if (request.json) {
        nlohmann::ordered_json boxes = nlohmann::ordered_json::array();
        for (const auto& b : prompter.Boxes())
            boxes.push_back(BoxJson(b));
        const nlohmann::ordered_json report = {
            {"command", "simulate"}, {"result", result}, {"boxes", boxes}, {"snapshots", snapshots}};
        // One compact line; invalid UTF-8 in box text is replaced instead of throwing.
        std::puts(report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
    std::fflush(stdout);
    return status;
}

}  // namespace q318::cli
