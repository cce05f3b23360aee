/*
 * Hands argc and argv to the Qt frame; its result is the exit status.
 */
#include "qt/frame/Application.h"

int main(int argc, char** argv)
{
    return qtframe::RunApplication(argc, argv);
}
