// Waiting with window events running.
#pragma once

/// Keeps window events running for `seconds` with the busy pointer, then restores it.
void WaitSeconds(double seconds);
