// SPDX-License-Identifier: MIT
#include "shell/viewer_state.h"

ViewerState viewer;
