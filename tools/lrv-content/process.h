#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lrv::content {

// Thrown when a program cannot be started at all (not installed, not executable).
class ProgramNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a program (looked up in PATH when the name has no "/") with the arguments as they
// stand, no shell between, and waits for it. Its standard input is the file `stdinPath` when
// given, else /dev/null; its standard output goes to `stdoutPath` when given, else it is
// discarded. Returns the exit status, or 128 + the signal number when the program was killed.
// Throws ProgramNotFound when the program cannot be started, std::runtime_error otherwise.
int runProgram(const std::vector<std::string>& argv, const std::string& stdoutPath = {},
               const std::string& stdinPath = {});

}  // namespace lrv::content
