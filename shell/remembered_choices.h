// SPDX-License-Identifier: MIT
// The choices of the additions that the viewer remembers from one start to the next: True colour,
// Fit to window, the slideshow's delay and whether Delete asks first. They live in
// $XDG_CONFIG_HOME/kestrix/kestrix.conf (~/.config/kestrix/kestrix.conf when XDG_CONFIG_HOME is
// not set), a plain INI file; the 1.1 options are never remembered. Nothing is written until the
// user changes one of them, so a first start leaves no file behind.
#pragma once

#include <string>

// Keys of the file's [view] section.
inline constexpr char TRUE_COLOUR_KEY[] = "true-colour";
inline constexpr char FIT_TO_WINDOW_KEY[] = "fit-to-window";
inline constexpr char SLIDESHOW_DELAY_KEY[] = "slideshow-delay";
inline constexpr char CONFIRM_DELETE_KEY[] = "confirm-delete";

// The file's path by the XDG rule, or empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string RememberedChoicesPath();

// Reads the file into the viewer's state and remembers its path for the writes to come. A missing
// file leaves the defaults; an unreadable or damaged one is ignored with one line on standard
// error. Programs that never call it (the tests of other things) never write the file.
void LoadRememberedChoices();

// The user changed a remembered choice: the file gets the new value of the key, and keeps every
// other line as it was. A failure to write is told on standard error; the choice still holds for
// this run.
void RememberChoice(const char* key, const std::string& value);
void RememberChoice(const char* key, bool value);
// From now on nothing is written, as before LoadRememberedChoices.
void StopRememberingChoices();
