// Wires the main window's source and selection controls to their commands.
#pragma once

class frmSplitter;

void ConnectSourceHandlers(frmSplitter& f);
