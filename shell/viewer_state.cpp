#include "shell/viewer_state.h"

ViewerState viewer;
