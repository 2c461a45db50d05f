#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

// What the file-open dialog shows: its title and, unless `filterName` is empty, one file type.
struct FilePickRequest {
    std::wstring title;
    std::wstring filterName;
    std::wstring filterPattern;
};

// The request for the kind of files asked for: photos for "photo", any file otherwise.
FilePickRequest filePickRequestFor(const std::string& kind);

// The system's file-open dialog (IFileOpenDialog), modal to `owner`: existing file-system items,
// several at once; the first kMaxPaths chosen paths in order, empty when cancelled or on any failure.
class Win32FilePicker {
public:
    explicit Win32FilePicker(HWND owner);
    virtual ~Win32FilePicker() = default;

    virtual PathList pick(const FilePickRequest& request);

private:
    HWND owner_;
};

}  // namespace orvel::host::win32
