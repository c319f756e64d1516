// The settings file "Kornval.ini" of the working directory: single values and grid column
// widths. The path is the working directory immediately followed by "Kornval.ini" (no separator
// is inserted), built anew at every access; nothing of the file is kept between calls.
#pragma once

#include "frame/export.h"
#include "platform/win32/types.h"

class CVeloraGrid;

KV_API DWORD KVGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size);
KV_API UINT KVGetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
KV_API int KVWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
// Writes the value as "%d"; result as KVWritePrivateProfileString (0 on failure).
KV_API int KVWritePrivateProfileInt(LPCSTR section, LPCSTR key, int value);

// Restores a column width: the stored value (or `defaultWidth` when missing) below 10 gives 10,
// otherwise it is capped at `maxWidth`.
KV_API void KVSetGridColWidthByIni(CVeloraGrid* grid, int col, LPCSTR section, LPCSTR key, int defaultWidth,
                                   int maxWidth);
// Stores the column's current width; a failed write is dropped.
KV_API void KVWriteGridColToIni(CVeloraGrid* grid, int col, LPCSTR section, LPCSTR key);
