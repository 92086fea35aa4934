// Connects the player, step-through and half commands to the main window's toolbar, menus and
// hidden buttons, with the toolbar's rule for a running step-through.
#pragma once

class frmSplitter;

void ConnectPlayerCommands(frmSplitter& f);
