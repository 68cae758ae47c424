#pragma once

// The start-up sequence; main() only calls it. Returns the process's exit status.
int run(int argc, char **argv);
