#pragma once
// The program's own COM director and the framework's run for the tools:
// link tool_app_director.cpp, which defines GetAppCOMDirector.

#include <string>

class cKXApp;

// Runs the framework with the application that create makes (deleted when
// the framework is done with it); answers the framework's exit code.
int RunToolApp(cKXApp* (*create)(), const std::string& commandLine);
