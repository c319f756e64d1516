#include "frame/settings_file.h"

#include "frame/shared_state.h"
#include "platform/vlgrid/grid.h"
#include "platform/win32/profile.h"

namespace {
CString SettingsPath() { return KVGetDirectory() + "Kornval.ini"; }
}  // namespace

DWORD KVGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size) {
  return GetPrivateProfileStringA(section, key, defaultText, buffer, size, SettingsPath());
}

UINT KVGetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return GetPrivateProfileIntA(section, key, defaultValue, SettingsPath());
}

int KVWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, SettingsPath());
}

int KVWritePrivateProfileInt(LPCSTR section, LPCSTR key, int value) {
  CString text;
  text.Format("%d", value);
  return KVWritePrivateProfileString(section, key, text);
}

void KVSetGridColWidthByIni(CVeloraGrid* grid, int col, LPCSTR section, LPCSTR key, int defaultWidth,
                            int maxWidth) {
  const int stored = static_cast<int>(KVGetPrivateProfileInt(section, key, defaultWidth));
  int width = stored;
  if (stored < 10) width = 10;
  else if (stored > maxWidth) width = maxWidth;
  grid->SetColWidth(col, static_cast<short>(width));
}

void KVWriteGridColToIni(CVeloraGrid* grid, int col, LPCSTR section, LPCSTR key) {
  CString text;
  text.Format("%d", grid->GetColWidth(col));
  KVWritePrivateProfileString(section, key, text);
}
