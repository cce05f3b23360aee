/*
 * Program entry point: passes the command line to RunApplication and returns its exit code.
 */
#include "qt/frame/Application.h"

using namespace q318;

int main(int argc, char** argv)
{
    return qt::frame::RunApplication(argc, argv);
}
