/*
 * Hands the command line, as UTF-8 strings from ProgramArguments, to cli::Run and exits with its
 * status.
 */
#include "cli/Cli.h"
#include "cli/Console.h"

using namespace q318;

int main(int argc, char** argv)
{
    return cli::Run(cli::ProgramArguments(argc, argv));
}
