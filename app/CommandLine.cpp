/*
 * Builds the CLI11 transform for port options: ParseDeviceName turns the text into the name
 * written back, and its failure yields the error message instead.
 */
#include "app/CommandLine.h"

#include "link/PortTable.h"
#include "link/SerialPort.h"

namespace q318::app {

CLI::Validator DeviceName()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const auto name = link::PortTable::ParseDeviceName(text);
            if (!name)
                return "'" + text + "' is neither COM1..COM" + std::to_string(link::HighestComNumber()) +
                       " nor a device path";
            text = *name;
            return {};
        },
        "PORT");
}

}  // namespace q318::app
