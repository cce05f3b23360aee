#pragma once
#include <CLI/CLI.hpp>

#include "ui/CommandLine.h"

// The programs that talk to a device share one way to name a serial port, on top of the
// framework's command-line processing.
namespace q318::app {

using ui::AddStandardOptions;
using ui::kExitUsage;
using ui::kRelease;
using ui::Parsed;
using ui::ParseArguments;
using ui::ParseResult;
using ui::VersionLine;

// For ->transform() on a serial port option: refuses what is neither COM1..COM4 nor a device
// path (as link::PortTable reads it) and writes COM names in capitals.
CLI::Validator DeviceName();

}  // namespace q318::app
