// The rules behind FF's private operations, kept apart so that tests reach them without a door
// in the class a host sees. Not installed for hosts.
#pragma once

#include <cstdint>

#include "platform/afx/cstring.h"

namespace ff_rules {

// The data-version text: accepted when it is exactly six bytes; the version is its leading
// decimal number (0 without digits), written only on acceptance.
bool ReadDbVersion(const CString& text, int& version);
// For k from 0 to 15: bit 31 - 2k of the result is bit k of `first`, bit 30 - 2k bit k of `second`.
std::uint32_t MixWords(std::uint16_t first, std::uint16_t second);
// The exact inverse of MixWords.
void CutWord(std::uint32_t word, std::uint16_t& first, std::uint16_t& second);

}  // namespace ff_rules
