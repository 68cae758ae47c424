#pragma once

// The parts of the Windows platform layer that need no Qt header, so that they build and are
// checked on their own with a plain Windows compiler.

#include <string>
#include <vector>

namespace windows_shell {

using IconHandle = void *; // an HICON, owned by the caller

void set_app_user_model_id(const wchar_t *id);

// The running executable's folder with links and junctions followed, in its long form, with
// backslashes and without the "\\?\" prefix. Empty when the system does not tell.
std::wstring executable_folder();

// For every icon group in the executable's resources, its large and then its small
// system-size icon. The caller destroys each with destroy_icon.
std::vector<IconHandle> executable_icons();
void destroy_icon(IconHandle icon);

} // namespace windows_shell
