/*
 * Checks that one folder has one running instance and that a later start passes its arguments to
 * the first. Later starts are real processes: a peer program that exits with 0 once it has handed
 * over, or 2 when it became the first itself. The first instance lives on the test's own thread,
 * so that thread has to pump messages while it waits for the peer.
 */
#include <gtest/gtest.h>

#include "platform/win32/RunKeyAutostart.h"
#include "platform/win32/Win32SingleInstance.h"

namespace orvel::host::win32 {
namespace {

using Arguments = std::vector<std::string>;

// Starts the peer program beside this test with `folder` and `arguments`, pumps this thread's
// messages until it ends and answers its exit code.
DWORD runPeer(const std::wstring& folder, const std::vector<std::wstring>& arguments) {
    std::wstring program = runningProgramPath();
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"win32_instance_peer.exe";
    std::wstring command = L"\"" + program + L"\" \"" + folder + L"\"";
    // Quotes are added but nothing is escaped, so arguments must not contain quotes or end in a
    // backslash. An empty argument becomes "" and still arrives as an argument.
    for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable buffer from data().
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "the peer cannot start: " << GetLastError();
        return 0xFFFFFFFF;
    }
    for (;;) {
        // With one handle, WAIT_OBJECT_0 + 1 means that messages are waiting. A plain wait for the
        // process would block the hand-over, which needs this thread to take in its message. The
        // end of the peer, a failed wait or 60 seconds without input leave the loop.
        const DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 60000, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    DWORD code = 0xFFFFFFFF;
    // A peer that is still running after the timeout reads as STILL_ACTIVE, 259, which matches
    // neither expected code.
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::wstring uniqueFolder(const wchar_t* name) {
    // The process id keeps test runs at the same time from claiming each other's folder.
    return std::wstring(L"C:\\Orvel Tests\\") + name + L"-" + std::to_wstring(GetCurrentProcessId());
}

TEST(SingleInstance, LaterStartHandsItsArgumentsToTheFirst) {
    const std::wstring folder = uniqueFolder(L"данные");
    Win32SingleInstance first(folder);
    std::vector<Arguments> received;
    first.onArguments = [&](const Arguments& arguments) { received.push_back(arguments); };
    ASSERT_TRUE(first.claim());

    EXPECT_EQ(runPeer(folder, {L"--minimized", L"orvel://chat/42", L"с пробелом", L""}), 0u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (Arguments{"--minimized", "orvel://chat/42", "с пробелом", ""}));

    // Another spelling of the same folder is the same program.
    std::wstring upper = folder;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    EXPECT_EQ(runPeer(upper, {}), 0u);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[1].empty());
}

TEST(SingleInstance, OtherFolderOrEndedFirstLetsTheNextStartBeFirst) {
    const std::wstring folder = uniqueFolder(L"first");
    {
        Win32SingleInstance first(folder);
        ASSERT_TRUE(first.claim());
        EXPECT_EQ(runPeer(uniqueFolder(L"other"), {L"x"}), 2u);
        // A second claim is refused within the same process too, not only from another one.
        EXPECT_EQ(Win32SingleInstance(folder).claim(), false);
    }
    // The first instance was destroyed at the end of the block, which must free the claim for the
    // peer.
    EXPECT_EQ(runPeer(folder, {L"x"}), 2u);
}

TEST(SingleInstance, HandOverWithoutAWindowFailsInTime) {
    // Holding the mutex alone, as a first start that has not made its window yet.
    const std::wstring folder = uniqueFolder(L"starting");
    // The name has to be built exactly as claim() builds it, or the claim below would succeed.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + Win32SingleInstance::instanceName(folder)).c_str());
    ASSERT_NE(mutex, nullptr);
    Win32SingleInstance later(folder);
    EXPECT_FALSE(later.claim());
    EXPECT_FALSE(later.handOver({"x"}, 0));
    CloseHandle(mutex);
}

}  // namespace
}  // namespace orvel::host::win32
