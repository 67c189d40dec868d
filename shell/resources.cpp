#include "shell/resources.h"

#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "shell/shell_state.h"

namespace {

const MenuTemplateItem MAIN_MENU[] = {
    {MF_POPUP, 0, "&File", nullptr},
    {0, CMD_OPEN, "&Open...", "Ctrl+O"},
    {0, CMD_REDRAW, "&Redraw", "F5"},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_END, CMD_EXIT, "E&xit", "Ctrl+Q"},
    {MF_POPUP, 0, "&Display", nullptr},
    {0, CMD_GRAY_ONLY, "&Gray only", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {0, CMD_HALF_SIZE, "&Half size", nullptr},
    {0, CMD_FULL_SIZE, "&Full size", nullptr},
    {MF_CHECKED, CMD_AUTO_SIZE, "&Auto", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {0, CMD_TRUE_COLOUR, "&True colour", nullptr},
    {MF_END | MF_GRAYED, CMD_FIT_WINDOW, "Fit to &window", "0"},
    {MF_POPUP | MF_END, 0, "&Help", nullptr},
    {MF_END, CMD_ABOUT, "&About Kestrix...", nullptr},
};

const DialogControl ABOUT_CONTROLS[] = {
    {CONTROL_ICON, -1, ICON_NAME, 17, 9, 13, 13},
    {CONTROL_CENTRED_TEXT, -1, "Kestrix   version 1.1", 39, 12, 91, 8},
    {CONTROL_DEFAULT_BUTTON, IDOK, "OK", 68, 69, 32, 14},
};

const ACCEL SHORTCUTS[] = {
    {FVIRTKEY | FCONTROL, 'O', CMD_OPEN},
    {FVIRTKEY, VK_F5, CMD_REDRAW},
    {FVIRTKEY | FCONTROL, 'Q', CMD_EXIT},
    {FVIRTKEY | FCONTROL, 'W', CMD_EXIT},
};

const MenuResource MENUS[] = {{MENU_NAME, MAIN_MENU}};
const DialogResource DIALOGS[] = {
    {ABOUT_DIALOG_NAME, WS_POPUP | WS_DLGFRAME, 12, 17, 169, 93, ABOUT_CONTROLS}};
const AcceleratorTable ACCELERATORS[] = {{ACCELERATORS_NAME, SHORTCUTS}};

}  // namespace

const Instance KESTRIX_INSTANCE = {MENUS, DIALOGS, ACCELERATORS};
