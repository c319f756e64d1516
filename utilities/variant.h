// CTNVariant: a value class holding one signed 32-bit integer, -1 by default.
#pragma once

#include <cstdint>

#include "frame/export.h"

class KV_API CTNVariant {
 public:
  CTNVariant() = default;
  CTNVariant(const CTNVariant& other) = default;
  CTNVariant& operator=(const CTNVariant& other) = default;
  virtual ~CTNVariant() = default;

  std::int32_t m_nValue = -1;
};
