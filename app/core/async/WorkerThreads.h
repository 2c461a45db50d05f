#pragma once

class QThreadPool;

namespace orvel::workerthreads {

// The app's own worker threads still running. Each worker counts itself in when it starts and out
// when it has stopped; a clean shutdown ends with none, and work still in flight holds it above 0.
void started();
void ended();
int running();

// A new pool of at most `threads` threads that lives to the end of the process; the application
// waits for its last task before it goes.
QThreadPool& lastingPool(int threads);

}  // namespace orvel::workerthreads
