/*
 * On POSIX systems, the present ports come from scanning /dev.
 */
#include "service/SerialPortScan.h"

namespace q318::service {

std::vector<SerialPortEntry> ListSystemSerialPorts()
{
    return ListSerialPorts("/dev");
}

}  // namespace q318::service
