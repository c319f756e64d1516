// Marks the names the module exports to its host; everything else stays inside the library.
#pragma once

#define KV_API __attribute__((visibility("default")))
