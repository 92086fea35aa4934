// Wires the main window's source and selection controls to their commands.
#pragma once

class QObject;
class frmSplitter;

/// Connects the controls; returns the event filter it installed on them, which the window
/// deletes first when it goes, so that no event reaches it from a window being torn down.
QObject* ConnectSourceHandlers(frmSplitter& f);
