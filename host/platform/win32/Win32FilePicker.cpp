/*
 * Asks the user for files through the COM file-open dialog and returns their paths as UTF-8. Each
 * pick creates, sets up and shows a new dialog, then collects the results. COM must be initialized
 * on the calling thread; otherwise the dialog cannot be created and the list is empty.
 */
#include "platform/win32/Win32FilePicker.h"

#include <shobjidl.h>

#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {

namespace {

// Releases a COM interface when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_ != nullptr) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    // For a call that fills in an interface, once per object: a second fill would overwrite the
    // pointer without releasing it.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

std::string itemPath(IShellItem* item) {
    PWSTR path = nullptr;
    // An item without a file-system path gives an empty string, which pick skips.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return {};
    std::string utf8 = utf8FromUtf16(path);
    CoTaskMemFree(path);
    return utf8;
}

}  // namespace

FilePickRequest filePickRequestFor(const std::string& kind) {
    if (kind == "photo") return {L"Фото для отправки", L"Фото", L"*.jpg;*.jpeg;*.png;*.webp;*.gif;*.heic"};
    return {L"Файлы для отправки", {}, {}};
}

Win32FilePicker::Win32FilePicker(HWND owner) : owner_(owner) {}

PathList Win32FilePicker::pick(const FilePickRequest& request) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.out()))))
        return {};
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) return {};
    // The flags are added to the dialog's existing options, so its defaults stay on.
    if (FAILED(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST))) return {};
    dialog->SetTitle(request.title.c_str());
    if (!request.filterName.empty()) {
        const COMDLG_FILTERSPEC filter{request.filterName.c_str(), request.filterPattern.c_str()};
        if (FAILED(dialog->SetFileTypes(1, &filter))) return {};
    }
    // Show returns only after the dialog has closed.
    if (FAILED(dialog->Show(owner_))) return {};  // Cancelled, or the dialog failed.

    ComRef<IShellItemArray> items;
    if (FAILED(dialog->GetResults(items.out()))) return {};
    DWORD count = 0;
    if (FAILED(items->GetCount(&count))) return {};
    PathList paths;
    for (DWORD i = 0; i < count && paths.size() < kMaxPaths; ++i) {
        // A new reference each round releases the item before the next one is fetched.
        ComRef<IShellItem> item;
        if (FAILED(items->GetItemAt(i, item.out()))) continue;
        std::string path = itemPath(item.get());
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace orvel::host::win32
