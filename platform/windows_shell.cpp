#include "platform/windows_shell.h"

#include <windows.h>

namespace windows_shell {

namespace {

using SetAppIdFunction = HRESULT(WINAPI *)(PCWSTR);

std::wstring module_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2); // truncated: a long path, try a larger buffer
    }
}

std::wstring long_form(const std::wstring &path)
{
    const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return path;
    std::wstring result(needed, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), result.data(), needed);
    if (length == 0 || length >= needed)
        return path;
    result.resize(length);
    return result;
}

// Opening the file and asking for its final name follows symbolic links and junctions on
// every part of the path, which the module's own name does not.
std::wstring final_path(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::wstring result;
    const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed != 0) {
        result.assign(needed, L'\0');
        const DWORD length =
            GetFinalPathNameByHandleW(file, result.data(), needed, FILE_NAME_NORMALIZED);
        result.resize(length < needed ? length : 0);
    }
    CloseHandle(file);
    return result;
}

std::wstring without_verbatim_prefix(const std::wstring &path)
{
    static const std::wstring unc = L"\\\\?\\UNC\\";
    static const std::wstring verbatim = L"\\\\?\\";
    if (path.compare(0, unc.size(), unc) == 0)
        return L"\\\\" + path.substr(unc.size());
    if (path.compare(0, verbatim.size(), verbatim) == 0)
        return path.substr(verbatim.size());
    return path;
}

BOOL CALLBACK collect_group(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    auto *icons = reinterpret_cast<std::vector<IconHandle> *>(param);
    const int sizes[][2] = {
        {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
        {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)},
    };
    for (const auto &size : sizes) {
        if (HANDLE icon = LoadImageW(module, name, IMAGE_ICON, size[0], size[1], LR_DEFAULTCOLOR))
            icons->push_back(icon);
    }
    return TRUE;
}

} // namespace

void set_app_user_model_id(const wchar_t *id)
{
    // Looked up at run time: the call exists from Windows 7 on. The library stays loaded, since
    // the setting belongs to the running process from now on.
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell)
        return;
    const FARPROC proc = GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID");
    if (!proc)
        return;
    const auto set_id = reinterpret_cast<SetAppIdFunction>(reinterpret_cast<void (*)()>(proc));
    set_id(id);
}

std::wstring executable_folder()
{
    const std::wstring module = module_path();
    if (module.empty())
        return {};
    std::wstring path = without_verbatim_prefix(final_path(module));
    if (path.empty())
        path = long_form(module);
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    // Keep the separator after a drive letter: the folder of "C:\x.exe" is "C:\".
    return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

std::vector<IconHandle> executable_icons()
{
    std::vector<IconHandle> icons;
    // RT_GROUP_ICON in its wide form, whatever UNICODE says.
    const LPCWSTR group_icon = MAKEINTRESOURCEW(14);
    EnumResourceNamesW(
        GetModuleHandleW(nullptr), group_icon, collect_group, reinterpret_cast<LONG_PTR>(&icons));
    return icons;
}

void destroy_icon(IconHandle icon)
{
    DestroyIcon(static_cast<HICON>(icon));
}

} // namespace windows_shell
