// The process-wide shared state of the host's modules and its exported accessors.
#pragma once

#include "frame/export.h"
#include "platform/ado/ado.h"
#include "platform/afx/cstring.h"
#include "platform/afx/gdi_object.h"

// Attaches the menu strip image (bitmap 10008) to the menu bitmap object; always 1, also when
// the image cannot be loaded.
KV_API int KVCreate();
// Empties the recordset slot, then the connection slot (releasing their objects), then deletes
// the strip's image. The working directory stays. Empty slots and a missing image are skipped.
KV_API void KVDestroy();
// The slots themselves: callers may assign to them, create an object in them or keep their
// address; a user of a slot sees whatever it holds when it runs.
KV_API _ConnectionPtr& KVCtn();
KV_API _RecordsetPtr& KVSet();
// The folder of the settings file, written by the host with its trailing path separator.
KV_API const CString& KVGetDirectory();
KV_API void KVSetDirectory(const CString& directory);
// The module's menu bitmap object; never null, valid until the module is unloaded. Callers
// never delete it.
KV_API CBitmap* KVGetMenuBitmapList();
