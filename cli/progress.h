// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Shows progress for the named input while it decodes, if standard error is a terminal.
void StartProgress(const std::string& name);
// Clears the progress line, if one was shown.
void EndProgress();
