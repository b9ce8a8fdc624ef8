/*
 * Hands the command line to CMehloraApp::run and returns its exit code.
 */
#include "app/CMehloraApp.h"

int main(int argc, char** argv) { return CMehloraApp::run(argc, argv); }
