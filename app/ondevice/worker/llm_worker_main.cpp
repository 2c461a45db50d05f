// orvel-llm-worker: serves the model worker's messages on standard input and output, one at a time.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ondevice/runtime/LlamaWorker.h"
#include "ondevice/runtime/WorkerFrames.h"

namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Test modes: "--test-mode=hang" never answers a generation, "--test-mode=crash" dies at one.
enum class TestMode { none, hang, crash };

TestMode testModeOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--test-mode=hang") == 0) return TestMode::hang;
        if (std::strcmp(argv[i], "--test-mode=crash") == 0) return TestMode::crash;
    }
    return TestMode::none;
}

}  // namespace

int main(int argc, char** argv) {
    const TestMode mode = testModeOf(argc, argv);
    // The replies keep a descriptor of their own; whatever the library prints goes to standard error.
    const int replies = ::dup(STDOUT_FILENO);
    if (replies < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;

    orvel::ondevice::LlamaWorker worker;
    orvel::ondevice::WorkerFrameReader reader;
    char buffer[65536];
    for (;;) {
        while (reader.hasMessage()) {
            const nlohmann::json request = reader.takeMessage();
            if (mode != TestMode::none && request.value("op", nlohmann::json()) == "gen") {
                if (mode == TestMode::crash) std::abort();
                for (;;) ::pause();
            }
            const nlohmann::json reply = worker.handle(request);
            if (!writeAll(replies, orvel::ondevice::encodeWorkerFrame(reply))) return 1;
            if (request.value("op", nlohmann::json()) == "free") return 0;
        }
        if (reader.broken()) return 3;
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        reader.append(buffer, std::size_t(n));
    }
}
