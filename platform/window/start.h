// SPDX-License-Identifier: MIT
// Starting and stopping the window backend of a program.
#pragma once

// Starts the backend and takes its own options out of the arguments. False, with a message on
// standard error, when there is nowhere to show windows (no display).
bool StartPlatform(int* argc, char** argv);
void StopPlatform();
