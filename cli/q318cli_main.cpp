#include <string>
#include <vector>

#include "cli/Cli.h"

using namespace q318;

int main(int argc, char** argv)
{
    return cli::Run(std::vector<std::string>(argv + 1, argv + argc));
}
