// QvBatch's window lives in a module of its own, libqv_batch_window.so beside the media
// library, loaded only when QvBatch starts without arguments: a cut from the command line loads
// no Qt Widgets.
#pragma once

inline constexpr char kWindowModule[] = "libqv_batch_window.so";
inline constexpr char kWindowEntry[] = "QvBatchWindowMain";

/// The module's entry point: shows the batch window and runs the application until it closes;
/// returns the exit status. `argc` outlives the application.
using WindowEntry = int (*)(int* argc, char** argv);
