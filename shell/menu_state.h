// SPDX-License-Identifier: MIT
// The menus as the state makes them: one place sets every item's check mark and whether it can
// be chosen.
#pragma once

// The options' check marks (Gray only, the sizes, True colour, Fit to window), Fit to window
// greyed outside true colour, and File, Display and the system menu's Close disabled while a
// decode runs.
void UpdateMenus();
// A decode begins or ends: the menus follow.
void MenusDuringDecode(bool decoding);
