// SPDX-License-Identifier: MIT
// The progress of the one decode that the command line makes.
#pragma once

#include <string>

#include "platform/core/progress.h"

// The progress record for the named input's decode: its percentage shown while it decodes, if
// standard error is a terminal.
Progress* StartProgress(const std::string& name);
// Clears the progress line, if one was shown.
void EndProgress();
