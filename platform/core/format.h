// SPDX-License-Identifier: MIT
// Formatted printing into a text of whatever length the result needs, for the decoder's
// messages and the shell's captions.
#pragma once

#include <cstdarg>
#include <string>

__attribute__((format(printf, 1, 2))) std::string FormatText(const char* format, ...);
std::string FormatTextList(const char* format, va_list arguments);
