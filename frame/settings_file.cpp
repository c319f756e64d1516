#include "frame/settings_file.h"

#include "frame/shared_state.h"
#include "platform/vlgrid/grid.h"
#include "platform/win32/profile.h"

// The platform's profile functions raise nothing; what could raise here is building the path
// or a text (out of memory). A function that cannot do its job gives the default or 0.
namespace {
CString SettingsPath() { return KVGetDirectory() + "Kornval.ini"; }
}  // namespace

DWORD KVGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size) {
  try {
    return GetPrivateProfileStringA(section, key, defaultText, buffer, size, SettingsPath());
  } catch (...) {
    return GetPrivateProfileStringA(section, key, defaultText, buffer, size, nullptr);  // no file: the default
  }
}

UINT KVGetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
  try {
    return GetPrivateProfileIntA(section, key, defaultValue, SettingsPath());
  } catch (...) {
    return static_cast<UINT>(defaultValue);
  }
}

int KVWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  try {
    return WritePrivateProfileStringA(section, key, value, SettingsPath());
  } catch (...) {
    return 0;
  }
}

int KVWritePrivateProfileInt(LPCSTR section, LPCSTR key, int value) {
  try {
    CString text;
    text.Format("%d", value);
    return KVWritePrivateProfileString(section, key, text);
  } catch (...) {
    return 0;
  }
}

void KVSetGridColWidthByIni(CVeloraGrid* grid, int col, LPCSTR section, LPCSTR key, int defaultWidth,
                            int maxWidth) {
  const int stored = static_cast<int>(KVGetPrivateProfileInt(section, key, defaultWidth));
  int width = stored;
  if (stored < 10) width = 10;
  else if (stored > maxWidth) width = maxWidth;
  try {
    grid->SetColWidth(col, static_cast<short>(width));
  } catch (...) {
  }
}

void KVWriteGridColToIni(CVeloraGrid* grid, int col, LPCSTR section, LPCSTR key) {
  try {
    CString text;
    text.Format("%d", grid->GetColWidth(col));
    KVWritePrivateProfileString(section, key, text);
  } catch (...) {
    // Dropped, as a failed write is.
  }
}
