#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Plain twins of the Qt-typed interfaces beside this folder, with the same behaviour: paths and
// texts are UTF-8. Autostart, GlobalHotkey and Tray are shared as they are.
namespace orvel::host::win32 {

// Longest path list the layer hands on.
inline constexpr std::size_t kMaxPaths = 20;

using PathList = std::vector<std::string>;

// A window message that a part of the layer may take: the result when it handled it.
using MessageResult = std::optional<LRESULT>;

// What the host reads from the system clipboard.
class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    // The clipboard's file list in order, at most kMaxPaths; empty when it holds none.
    virtual PathList files() = 0;
    // The clipboard's picture as the bytes of a BMP file; none when it holds no usable one.
    virtual std::optional<std::vector<std::uint8_t>> image() = 0;
};

// Files dropped on the main window.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    // Runs with the dropped paths in order, at most kMaxPaths, also when there are none.
    std::function<void(const PathList& paths)> onDrop;
};

// Hands links and files to the desktop: the default program, a program chooser, the file manager.
class Shell {
public:
    virtual ~Shell() = default;
    // A web, mail or phone link, or an existing file or folder, to its default program.
    virtual bool openUrl(const std::string& target) = 0;
    // Lets the user choose the program that opens the existing file or folder at `path`.
    virtual bool openWith(const std::string& path) = 0;
    // Shows the existing file or folder at `path` selected in the file manager.
    virtual bool reveal(const std::string& path) = 0;
};

// Desktop notifications that report which one the user clicked.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Whether the desktop took the notification.
    virtual bool show(const std::string& title, const std::string& body, const std::string& tag) = 0;
    // Runs with the tag of the notification the user clicked.
    std::function<void(const std::string& tag)> onClick;
};

// Keeps the main window out of screen captures.
class CaptureGuard {
public:
    virtual ~CaptureGuard() = default;
    // True when the window is now kept out of captures, or at least shown black in them.
    virtual bool enable() = 0;
    virtual bool disable() = 0;
    // Whether the screen is being captured now.
    virtual bool isCaptured() = 0;
};

}  // namespace orvel::host::win32
