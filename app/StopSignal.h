#pragma once

// SIGINT and SIGTERM ask the loops to stop after the current frame, so the
// preferences are flushed and the log is closed on the normal exit path.
void install_stop_signals();
bool stop_requested();
